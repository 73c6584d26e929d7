// The working case kept in a file of the program's own, beside the web
// view's storage: the page hands every change over as it happens, a worker
// writes it (atomically, newest last), and the next start hands it back to the
// page, so that a crash loses at most the change of the last few
// milliseconds rather than the web view's last second of storage.
#pragma once

#include "gtk/gobject_ptr.hpp"

#include <webkit/webkit.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zavrek::gtk {

using UserScriptPtr = std::unique_ptr<WebKitUserScript, Release<webkit_user_script_unref>>;

class WorkingCase {
  public:
    // Keeps the case in `file`, whose folder is made when first needed, for
    // documents of `origin` shown with `manager`, which must outlive this.
    // Reads what an earlier run kept, before the first document starts.
    WorkingCase(WebKitUserContentManager* manager, std::string origin, std::filesystem::path file);
    WorkingCase(const WorkingCase&) = delete;
    WorkingCase& operator=(const WorkingCase&) = delete;
    ~WorkingCase();

    // Gives the next document the case as last kept, not as it was at start:
    // for a document loaded again after its web process ended.
    void hand_back_latest();
    // Runs the main loop until every change handed over is on disk.
    void finish_writing();
    // Writes the newest change on this thread, for a program about to end at
    // once, with no loop left to finish the writes under way.
    void write_latest_now();

  private:
    static void on_message(WebKitUserContentManager*, JSCValue* message, gpointer self);
    void keep(std::string text);
    void write_next();
    void offer(const std::string& text);

    WebKitUserContentManager* manager_; // a reference of its own
    std::string origin_;
    std::filesystem::path file_;
    UserScriptPtr script_;
    gulong handler_ = 0;
    std::string latest_;                   // the newest case the page handed over
    std::optional<std::string> unwritten_; // newer than what is being written
    bool writing_ = false;
    // Cleared when this object goes, for a write that ends after it.
    std::shared_ptr<WorkingCase*> alive_;
};

} // namespace zavrek::gtk
