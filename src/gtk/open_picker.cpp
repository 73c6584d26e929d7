#include "gtk/open_picker.hpp"

#include "gtk/background.hpp"
#include "gtk/languages.hpp"
#include "gtk/open_picker_script.hpp"
#include "gtk/script_values.hpp"
#include "shell/base64.hpp"
#include "shell/dialog_texts.hpp"
#include "shell/file_reading.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace zavrek::gtk {
namespace {

// The page turns this reply into a DOMException named "AbortError".
constexpr const char* dismissed = "AbortError";

// Far above any case file (the page refuses those over 1 MiB), far below what
// would strain a message to the page.
constexpr std::size_t largest_file = 8 * 1024 * 1024;

const char* why_unreadable(shell::FileContents::Outcome outcome) {
    switch (outcome) {
    case shell::FileContents::Outcome::too_large:
        return "The file is larger than 8 MiB.";
    case shell::FileContents::Outcome::not_a_file:
        return "The chosen item is not a file.";
    default:
        return "The file could not be read.";
    }
}

void set(JSCValue* object, const char* name, const ValuePtr& value) {
    jsc_value_object_set_property(object, name, value.get());
}

// The chosen file's name and either its bytes or why they could not be read;
// the page's handle then fails as a browser's does, with a NotReadableError.
ValuePtr chosen_file(JSCContext* context, const char* path, const shell::FileContents& contents) {
    const CharPtr name(g_filename_display_basename(path));
    ValuePtr reply = adopt(jsc_value_new_object(context, nullptr, nullptr));
    set(reply.get(), "name", adopt(jsc_value_new_string(context, name.get())));
    if (contents.outcome == shell::FileContents::Outcome::read) {
        const std::string data = shell::encode_base64(contents.bytes);
        set(reply.get(), "data", adopt(jsc_value_new_string(context, data.c_str())));
        set(reply.get(), "modified",
            adopt(jsc_value_new_number(context, static_cast<double>(contents.modified_ms))));
    } else {
        set(reply.get(), "unreadable",
            adopt(jsc_value_new_string(context, why_unreadable(contents.outcome))));
        set(reply.get(), "tooLarge",
            adopt(jsc_value_new_boolean(context, contents.outcome ==
                                                     shell::FileContents::Outcome::too_large)));
    }
    return reply;
}

shell::FileContents read_chosen_file(const std::string& path) {
    return shell::read_whole_file(path, largest_file);
}

// The file is read on a worker thread; the page's promise is answered on the
// main loop once it has been, where the reply and its script context are
// held and let go.
void read_and_answer(FilePickers& pickers, std::string path) {
    ReplyPtr reply(webkit_script_message_reply_ref(pickers.reply.get()));
    ObjectPtr<JSCContext> context(JSC_CONTEXT(g_object_ref(pickers.script_context.get())));
    std::function<void(shell::FileContents)> answer =
        [reply = std::shared_ptr(std::move(reply)), context = std::shared_ptr(std::move(context)),
         path](shell::FileContents contents) {
            const ValuePtr value = chosen_file(context.get(), path.c_str(), contents);
            webkit_script_message_reply_return_value(reply.get(), value.get());
        };
    in_background(std::move(path), read_chosen_file, std::move(answer));
}

void on_dialog_response(GtkNativeDialog* dialog, int response, gpointer data) {
    auto* pickers = static_cast<FilePickers*>(data);
    const auto file =
        adopt(response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))
                                              : nullptr);
    const CharPtr path(file ? g_file_get_path(file.get()) : nullptr);
    if (!file) {
        webkit_script_message_reply_return_error_message(pickers->reply.get(), dismissed);
    } else if (!path) {
        webkit_script_message_reply_return_error_message(pickers->reply.get(),
                                                         "The chosen file is not a local file.");
    } else {
        remember_folder_of(*pickers, path.get());
        read_and_answer(*pickers, path.get());
    }
    end_dialog(*pickers);
}

// A filter for each of the page's types, the first shown at first, and one
// for every file unless the page excludes it, as a browser's picker offers.
void add_filters(GtkFileChooser* chooser, JSCValue* message) {
    bool first = true;
    for (const ValuePtr& item : object_list_property(message, "types")) {
        const FileType type{
            .description = string_property(item.get(), "description").value_or(""),
            .mime_types = string_list_property(item.get(), "mimeTypes"),
            .extensions = string_list_property(item.get(), "extensions"),
        };
        if (const auto filter = file_filter(type)) {
            gtk_file_chooser_add_filter(chooser, filter.get());
            if (first) {
                gtk_file_chooser_set_filter(chooser, filter.get());
                first = false;
            }
        }
    }
    const ValuePtr accept_all = property(message, "acceptAll");
    if (!jsc_value_is_boolean(accept_all.get()) || jsc_value_to_boolean(accept_all.get())) {
        const std::string label(shell::all_files_label(desktop_language_tags()));
        const auto all = adopt(gtk_file_filter_new());
        gtk_file_filter_set_name(all.get(), label.c_str());
        gtk_file_filter_add_pattern(all.get(), "*");
        gtk_file_chooser_add_filter(chooser, all.get());
    }
}

void pick(FilePickers& pickers, JSCValue* message, WebKitScriptMessageReply* reply) {
    GtkFileChooser* chooser = begin_dialog(pickers, GTK_FILE_CHOOSER_ACTION_OPEN, message, reply,
                                           G_CALLBACK(on_dialog_response));
    if (chooser == nullptr) {
        return;
    }
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    add_filters(chooser, message);
    show_dialog(pickers);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* pickers = static_cast<FilePickers*>(data);
    const std::string op =
        jsc_value_is_object(message) ? string_property(message, "op").value_or("") : "";
    if (op == "pick") {
        pick(*pickers, message, reply);
    } else {
        webkit_script_message_reply_return_error_message(reply, "Unknown request.");
    }
    return TRUE;
}

} // namespace

void offer_open_picker(WebKitUserContentManager* manager, const std::string& origin,
                       FilePickers* pickers) {
    add_page_script(manager, origin, open_picker_script());
    webkit_user_content_manager_register_script_message_handler_with_reply(
        manager, "zavrekOpenFile", nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::zavrekOpenFile",
                     G_CALLBACK(on_message), pickers);
}

} // namespace zavrek::gtk
