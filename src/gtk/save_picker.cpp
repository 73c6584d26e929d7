#include "gtk/save_picker.hpp"

#include "gtk/background.hpp"
#include "gtk/save_picker_script.hpp"
#include "gtk/script_values.hpp"
#include "shell/file_names.hpp"
#include "shell/file_writing.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavrek::gtk {
namespace {

// The page turns this reply into a DOMException named "AbortError".
constexpr const char* dismissed = "AbortError";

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
                                                         "The chosen place is not a local file.");
    } else {
        const double token = pickers->save_targets.add(path.get());
        remember_folder_of(*pickers, path.get());
        const CharPtr name(g_filename_display_basename(path.get()));

        JSCContext* context = pickers->script_context.get();
        const ValuePtr reply = adopt(jsc_value_new_object(context, nullptr, nullptr));
        const ValuePtr token_value = adopt(jsc_value_new_number(context, token));
        const ValuePtr name_value = adopt(jsc_value_new_string(context, name.get()));
        jsc_value_object_set_property(reply.get(), "token", token_value.get());
        jsc_value_object_set_property(reply.get(), "name", name_value.get());
        webkit_script_message_reply_return_value(pickers->reply.get(), reply.get());
    }
    end_dialog(*pickers);
}

// One file type, the page's first: its description, MIME type and extensions.
void pick(FilePickers& pickers, JSCValue* message, WebKitScriptMessageReply* reply) {
    GtkFileChooser* chooser = begin_dialog(pickers, GTK_FILE_CHOOSER_ACTION_SAVE, message, reply,
                                           G_CALLBACK(on_dialog_response));
    if (chooser == nullptr) {
        return;
    }
    const std::string suggested = string_property(message, "suggestedName").value_or("");
    if (!suggested.empty()) {
        gtk_file_chooser_set_current_name(chooser, shell::plain_file_name(suggested).c_str());
    }
    const FileType type{
        .description = string_property(message, "description").value_or(""),
        .mime_types = {string_property(message, "mimeType").value_or("")},
        .extensions = string_list_property(message, "extensions"),
    };
    if (const auto filter = file_filter(type)) {
        gtk_file_chooser_add_filter(chooser, filter.get());
        gtk_file_chooser_set_filter(chooser, filter.get());
    }
    show_dialog(pickers);
}

std::string why_not_written(shell::SaveData::Outcome outcome) {
    if (outcome == shell::SaveData::Outcome::too_large) {
        return "The data to write is larger than " +
               std::to_string(shell::largest_save / (1024 * 1024)) + " MiB.";
    }
    return "The data to write is damaged.";
}

struct SaveJob {
    std::string encoded; // base64
    std::string path;
};

// Empty when written, else why not.
std::string decode_and_write(const SaveJob& job) {
    const shell::SaveData data = shell::decode_save_data(job.encoded);
    if (data.outcome != shell::SaveData::Outcome::decoded) {
        return why_not_written(data.outcome);
    }
    const shell::FileWrite written = shell::replace_file_contents(job.path, data.bytes);
    return written.outcome == shell::FileWrite::Outcome::written ? std::string() : written.message;
}

// The whole file in one write, its bytes in base64, decoded and written on a
// worker thread; the page hears of it on the main loop, which holds the reply
// and its script context meanwhile. The file is replaced only once the new
// bytes are safely on disk, so a failed write leaves the old file as it was.
void write(FilePickers& pickers, JSCValue* message, WebKitScriptMessageReply* reply) {
    const ValuePtr token = property(message, "token");
    const std::string* target = jsc_value_is_number(token.get())
                                    ? pickers.save_targets.find(jsc_value_to_double(token.get()))
                                    : nullptr;
    if (target == nullptr) {
        webkit_script_message_reply_return_error_message(reply, "No such file was chosen.");
        return;
    }
    std::optional<std::string> encoded = string_property(message, "data");
    if (!encoded) {
        webkit_script_message_reply_return_error_message(reply, "The data to write is damaged.");
        return;
    }
    ReplyPtr answer(webkit_script_message_reply_ref(reply));
    ObjectPtr<JSCContext> context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))));
    std::function<void(std::string)> tell =
        [answer = std::shared_ptr(std::move(answer)),
         context = std::shared_ptr(std::move(context))](std::string failure) {
            if (!failure.empty()) {
                webkit_script_message_reply_return_error_message(answer.get(), failure.c_str());
                return;
            }
            const ValuePtr done = adopt(jsc_value_new_boolean(context.get(), TRUE));
            webkit_script_message_reply_return_value(answer.get(), done.get());
        };
    in_background(SaveJob{.encoded = std::move(*encoded), .path = *target}, decode_and_write,
                  std::move(tell));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* pickers = static_cast<FilePickers*>(data);
    const std::string op =
        jsc_value_is_object(message) ? string_property(message, "op").value_or("") : "";
    if (op == "pick") {
        pick(*pickers, message, reply);
    } else if (op == "write") {
        write(*pickers, message, reply);
    } else {
        webkit_script_message_reply_return_error_message(reply, "Unknown request.");
    }
    return TRUE;
}

} // namespace

void offer_save_picker(WebKitUserContentManager* manager, const std::string& origin,
                       FilePickers* pickers) {
    add_page_script(manager, origin, save_picker_script());
    webkit_user_content_manager_register_script_message_handler_with_reply(
        manager, "zavrekSaveFile", nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::zavrekSaveFile",
                     G_CALLBACK(on_message), pickers);
}

} // namespace zavrek::gtk
