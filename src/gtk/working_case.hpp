// The kept working case (shell/working_case.hpp) in the GTK backend: its page
// script as a WebKit user script, its writes on GIO's worker threads.
#pragma once

#include "gtk/gobject_ptr.hpp"
#include "shell/bridge.hpp"
#include "shell/working_case.hpp"

#include <webkit/webkit.h>

#include <filesystem>
#include <memory>
#include <string>

namespace zavrek::gtk {

using UserScriptPtr = std::unique_ptr<WebKitUserScript, Release<webkit_user_script_unref>>;

class WorkingCase {
  public:
    // Keeps the case in `file`, whose folder is made when first needed, for
    // documents of `origin` shown with `manager`, which must outlive this.
    // Reads what an earlier run kept, before the first document starts, and
    // adds the "keepCase" service to `services`.
    WorkingCase(WebKitUserContentManager* manager, std::string origin, std::filesystem::path file,
                shell::Services& services);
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
    void offer(const std::string& text, const std::string& set_aside = {});

    WebKitUserContentManager* manager_; // a reference of its own
    std::string origin_;
    std::shared_ptr<shell::WorkingCase> kept_;
    UserScriptPtr script_;
};

} // namespace zavrek::gtk
