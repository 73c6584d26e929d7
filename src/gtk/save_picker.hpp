// The save-file picker the document calls as window.showSaveFilePicker(): a
// native save dialog, and the writing of the file the user chose there.
#pragma once

#include "gtk/gobject_ptr.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <map>
#include <memory>
#include <string>

namespace zavrek::gtk {

using ReplyPtr =
    std::unique_ptr<WebKitScriptMessageReply, Release<webkit_script_message_reply_unref>>;

struct SavePicker {
    GtkWindow* parent = nullptr;
    // Files the user chose in this run, by the token the page holds for each.
    // The page can write these and nothing else.
    std::map<double, std::string> chosen;
    double next_token = 1;
    std::string last_folder;
    // The dialog being shown, with the page's pending promise.
    ObjectPtr<GtkFileChooserNative> dialog;
    ReplyPtr reply;
    ObjectPtr<JSCContext> script_context;
};

// Defines window.showSaveFilePicker in every document of `origin` shown with
// `manager`, answered by `picker`, which must outlive the manager's views.
void offer_save_picker(WebKitUserContentManager* manager, const std::string& origin,
                       SavePicker* picker);

} // namespace zavrek::gtk
