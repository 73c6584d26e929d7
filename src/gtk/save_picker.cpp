#include "gtk/save_picker.hpp"

#include "gtk/downloads.hpp"
#include "gtk/save_picker_script.hpp"
#include "shell/file_names.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace zavrek::gtk {
namespace {

constexpr const char* handler_name = "zavrekSaveFile";

// The page turns this reply into a DOMException named "AbortError".
constexpr const char* dismissed = "AbortError";

using ValuePtr = ObjectPtr<JSCValue>;

ValuePtr property(JSCValue* object, const char* name) {
    return adopt(jsc_value_object_get_property(object, name));
}

std::optional<std::string> string_property(JSCValue* object, const char* name) {
    const ValuePtr value = property(object, name);
    if (!jsc_value_is_string(value.get())) {
        return std::nullopt;
    }
    const CharPtr text(jsc_value_to_string(value.get()));
    return std::string(text.get());
}

std::vector<std::string> string_list_property(JSCValue* object, const char* name) {
    std::vector<std::string> items;
    const ValuePtr list = property(object, name);
    if (!jsc_value_is_array(list.get())) {
        return items;
    }
    const int length = jsc_value_to_int32(property(list.get(), "length").get());
    for (int index = 0; index < length; ++index) {
        const ValuePtr item = adopt(jsc_value_object_get_property_at_index(list.get(), index));
        if (jsc_value_is_string(item.get())) {
            const CharPtr text(jsc_value_to_string(item.get()));
            items.emplace_back(text.get());
        }
    }
    return items;
}

// The one file type the dialog offers: the page's description, its MIME type
// and its extensions (".csv" or "csv").
void add_file_type(GtkFileChooser* chooser, JSCValue* message) {
    const std::string description = string_property(message, "description").value_or("");
    const std::string mime_type = string_property(message, "mimeType").value_or("");
    std::vector<std::string> suffixes;
    for (std::string extension : string_list_property(message, "extensions")) {
        if (!extension.empty() && extension.front() == '.') {
            extension.erase(0, 1);
        }
        if (!extension.empty() && extension.find_first_of("/*?[") == std::string::npos) {
            suffixes.push_back(std::move(extension));
        }
    }
    const bool has_mime_type = mime_type.find('/') != std::string::npos;
    if (!has_mime_type && suffixes.empty()) {
        return;
    }
    const auto filter = adopt(gtk_file_filter_new());
    gtk_file_filter_set_name(filter.get(),
                             !description.empty() ? description.c_str() : mime_type.c_str());
    if (has_mime_type) {
        gtk_file_filter_add_mime_type(filter.get(), mime_type.c_str());
    }
    for (const std::string& suffix : suffixes) {
        gtk_file_filter_add_suffix(filter.get(), suffix.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter.get());
    gtk_file_chooser_set_filter(chooser, filter.get());
}

std::string start_folder(const SavePicker& picker) {
    if (!picker.last_folder.empty() &&
        g_file_test(picker.last_folder.c_str(), G_FILE_TEST_IS_DIR)) {
        return picker.last_folder;
    }
    const std::string downloads = downloads_directory();
    if (g_file_test(downloads.c_str(), G_FILE_TEST_IS_DIR)) {
        return downloads;
    }
    return g_get_home_dir();
}

void end_dialog(SavePicker& picker) {
    if (picker.dialog) {
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(picker.dialog.get()));
    }
    picker.dialog.reset();
    picker.reply.reset();
    picker.script_context.reset();
}

void on_dialog_response(GtkNativeDialog* dialog, int response, gpointer data) {
    auto* picker = static_cast<SavePicker*>(data);
    const auto file =
        adopt(response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))
                                              : nullptr);
    const CharPtr path(file ? g_file_get_path(file.get()) : nullptr);
    if (!file) {
        webkit_script_message_reply_return_error_message(picker->reply.get(), dismissed);
    } else if (!path) {
        webkit_script_message_reply_return_error_message(picker->reply.get(),
                                                         "The chosen place is not a local file.");
    } else {
        const double token = picker->next_token++;
        picker->chosen[token] = path.get();
        const CharPtr folder(g_path_get_dirname(path.get()));
        const CharPtr name(g_path_get_basename(path.get()));
        picker->last_folder = folder.get();

        JSCContext* context = picker->script_context.get();
        const ValuePtr reply = adopt(jsc_value_new_object(context, nullptr, nullptr));
        const ValuePtr token_value = adopt(jsc_value_new_number(context, token));
        const ValuePtr name_value = adopt(jsc_value_new_string(context, name.get()));
        jsc_value_object_set_property(reply.get(), "token", token_value.get());
        jsc_value_object_set_property(reply.get(), "name", name_value.get());
        webkit_script_message_reply_return_value(picker->reply.get(), reply.get());
    }
    end_dialog(*picker);
}

void pick(SavePicker& picker, JSCValue* message, WebKitScriptMessageReply* reply) {
    if (picker.dialog) {
        webkit_script_message_reply_return_error_message(reply, "A save dialog is already open.");
        return;
    }
    picker.dialog = adopt(gtk_file_chooser_native_new(
        nullptr, picker.parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
    picker.reply.reset(webkit_script_message_reply_ref(reply));
    picker.script_context.reset(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))));

    auto* chooser = GTK_FILE_CHOOSER(picker.dialog.get());
    const auto folder = adopt(g_file_new_for_path(start_folder(picker).c_str()));
    gtk_file_chooser_set_current_folder(chooser, folder.get(), nullptr);
    const std::string suggested = string_property(message, "suggestedName").value_or("");
    if (!suggested.empty()) {
        gtk_file_chooser_set_current_name(chooser, shell::plain_file_name(suggested).c_str());
    }
    add_file_type(chooser, message);

    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(picker.dialog.get()), TRUE);
    g_signal_connect(picker.dialog.get(), "response", G_CALLBACK(on_dialog_response), &picker);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(picker.dialog.get()));
}

// The whole text in one write; the file is replaced only once the new text is
// safely on disk, so a failed write leaves the old file as it was.
void write(SavePicker& picker, JSCValue* message, WebKitScriptMessageReply* reply) {
    const ValuePtr token = property(message, "token");
    const auto chosen = jsc_value_is_number(token.get())
                            ? picker.chosen.find(jsc_value_to_double(token.get()))
                            : picker.chosen.end();
    const ValuePtr text = property(message, "text");
    if (chosen == picker.chosen.end() || !jsc_value_is_string(text.get())) {
        webkit_script_message_reply_return_error_message(reply, "No such file was chosen.");
        return;
    }
    const BytesPtr bytes(jsc_value_to_string_as_bytes(text.get()));
    gsize size = 0;
    const auto* data = static_cast<const gchar*>(g_bytes_get_data(bytes.get(), &size));
    GError* raw_error = nullptr;
    const bool written = g_file_set_contents_full(
        chosen->second.c_str(), data != nullptr ? data : "", static_cast<gssize>(size),
        G_FILE_SET_CONTENTS_CONSISTENT, 0666, &raw_error);
    const ErrorPtr error(raw_error);
    if (!written) {
        webkit_script_message_reply_return_error_message(reply, error->message);
        return;
    }
    const ValuePtr done = adopt(jsc_value_new_boolean(jsc_value_get_context(message), TRUE));
    webkit_script_message_reply_return_value(reply, done.get());
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* picker = static_cast<SavePicker*>(data);
    const std::string op =
        jsc_value_is_object(message) ? string_property(message, "op").value_or("") : "";
    if (op == "pick") {
        pick(*picker, message, reply);
    } else if (op == "write") {
        write(*picker, message, reply);
    } else {
        webkit_script_message_reply_return_error_message(reply, "Unknown request.");
    }
    return TRUE;
}

} // namespace

void offer_save_picker(WebKitUserContentManager* manager, const std::string& origin,
                       SavePicker* picker) {
    const std::string pattern = origin + "/*";
    const char* const allow[] = {pattern.c_str(), nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(reinterpret_cast<const char*>(save_picker_script().data()),
                               WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);

    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name,
                                                                           nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::zavrekSaveFile",
                     G_CALLBACK(on_message), picker);
}

} // namespace zavrek::gtk
