#include "gtk/file_pickers.hpp"

#include "gtk/downloads.hpp"
#include "gtk/open_picker.hpp"
#include "gtk/save_picker.hpp"

namespace zavrek::gtk {
namespace {

std::string start_folder(const FilePickers& pickers) {
    if (!pickers.last_folder.empty() &&
        g_file_test(pickers.last_folder.c_str(), G_FILE_TEST_IS_DIR)) {
        return pickers.last_folder;
    }
    const std::string downloads = downloads_directory();
    if (g_file_test(downloads.c_str(), G_FILE_TEST_IS_DIR)) {
        return downloads;
    }
    return g_get_home_dir();
}

} // namespace

void offer_file_pickers(WebKitUserContentManager* manager, const std::string& origin,
                        FilePickers* pickers) {
    offer_save_picker(manager, origin, pickers);
    offer_open_picker(manager, origin, pickers);
}

ObjectPtr<GtkFileFilter> file_filter(const FileType& type) {
    std::vector<std::string> mime_types;
    for (const std::string& mime_type : type.mime_types) {
        if (mime_type.find('/') != std::string::npos) {
            mime_types.push_back(mime_type);
        }
    }
    std::vector<std::string> suffixes;
    for (std::string extension : type.extensions) {
        if (!extension.empty() && extension.front() == '.') {
            extension.erase(0, 1);
        }
        if (!extension.empty() && extension.find_first_of("/*?[") == std::string::npos) {
            suffixes.push_back(std::move(extension));
        }
    }
    if (mime_types.empty() && suffixes.empty()) {
        return nullptr;
    }
    auto filter = adopt(gtk_file_filter_new());
    const std::string name = !type.description.empty() ? type.description
                             : !mime_types.empty()     ? mime_types.front()
                                                       : "*." + suffixes.front();
    gtk_file_filter_set_name(filter.get(), name.c_str());
    for (const std::string& mime_type : mime_types) {
        gtk_file_filter_add_mime_type(filter.get(), mime_type.c_str());
    }
    for (const std::string& suffix : suffixes) {
        gtk_file_filter_add_suffix(filter.get(), suffix.c_str());
    }
    return filter;
}

GtkFileChooser* begin_dialog(FilePickers& pickers, GtkFileChooserAction action, JSCValue* message,
                             WebKitScriptMessageReply* reply, GCallback on_response) {
    if (pickers.dialog) {
        webkit_script_message_reply_return_error_message(reply, "A file dialog is already open.");
        return nullptr;
    }
    pickers.dialog =
        adopt(gtk_file_chooser_native_new(nullptr, pickers.parent, action, nullptr, nullptr));
    pickers.reply.reset(webkit_script_message_reply_ref(reply));
    pickers.script_context.reset(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))));

    auto* chooser = GTK_FILE_CHOOSER(pickers.dialog.get());
    const auto folder = adopt(g_file_new_for_path(start_folder(pickers).c_str()));
    gtk_file_chooser_set_current_folder(chooser, folder.get(), nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pickers.dialog.get()), TRUE);
    g_signal_connect(pickers.dialog.get(), "response", on_response, &pickers);
    return chooser;
}

void show_dialog(FilePickers& pickers) {
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(pickers.dialog.get()));
}

void remember_folder_of(FilePickers& pickers, const char* path) {
    const CharPtr folder(g_path_get_dirname(path));
    pickers.last_folder = folder.get();
}

void end_dialog(FilePickers& pickers) {
    if (pickers.dialog) {
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(pickers.dialog.get()));
    }
    pickers.dialog.reset();
    pickers.reply.reset();
    pickers.script_context.reset();
}

void add_page_script(WebKitUserContentManager* manager, const std::string& origin,
                     std::span<const unsigned char> script) {
    const std::string pattern = origin + "/*";
    const char* const allow[] = {pattern.c_str(), nullptr};
    WebKitUserScript* user_script = webkit_user_script_new(
        reinterpret_cast<const char*>(script.data()), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(manager, user_script);
    webkit_user_script_unref(user_script);
}

} // namespace zavrek::gtk
