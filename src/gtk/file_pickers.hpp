// The file pickers the document calls as window.showSaveFilePicker() and
// window.showOpenFilePicker(): native dialogs, one at a time, and the state
// they share.
#pragma once

#include "gtk/gobject_ptr.hpp"
#include "shell/save_targets.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zavrek::gtk {

using ReplyPtr =
    std::unique_ptr<WebKitScriptMessageReply, Release<webkit_script_message_reply_unref>>;

struct FilePickers {
    GtkWindow* parent = nullptr;
    // Files the user chose to save in this run, by the token the page holds
    // for each. The page can write these and nothing else.
    shell::SaveTargets save_targets;
    std::string last_folder;
    // The dialog being shown, with the page's pending promise.
    ObjectPtr<GtkFileChooserNative> dialog;
    ReplyPtr reply;
    ObjectPtr<JSCContext> script_context;
};

// Defines both pickers in every document of `origin` shown with `manager`,
// answered by `pickers`, which must outlive the manager's views.
void offer_file_pickers(WebKitUserContentManager* manager, const std::string& origin,
                        FilePickers* pickers);

// One type a page accepts: what it is called and what it matches.
struct FileType {
    std::string description;
    std::vector<std::string> mime_types;
    std::vector<std::string> extensions; // ".csv" or "csv"
};

// The type as a dialog filter; nothing when it matches nothing.
ObjectPtr<GtkFileFilter> file_filter(const FileType& type);

// A new dialog for the page's message that `reply` answers, opening in the
// folder last used; nothing, with the reply refused, while another is shown.
// `on_response` receives the pickers. Show it with show_dialog().
GtkFileChooser* begin_dialog(FilePickers& pickers, GtkFileChooserAction action, JSCValue* message,
                             WebKitScriptMessageReply* reply, GCallback on_response);
void show_dialog(FilePickers& pickers);
// The next dialog opens where the user last chose a file.
void remember_folder_of(FilePickers& pickers, const char* path);
// Closes the dialog and lets its reply go; the reply must have been answered.
void end_dialog(FilePickers& pickers);

// The page's script that defines a picker, injected at document start.
void add_page_script(WebKitUserContentManager* manager, const std::string& origin,
                     std::span<const unsigned char> script);

} // namespace zavrek::gtk
