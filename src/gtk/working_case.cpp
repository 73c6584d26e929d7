#include "gtk/working_case.hpp"

#include "gtk/background.hpp"

#include <functional>
#include <utility>

namespace zavrek::gtk {
namespace {

bool run_work(const std::function<void()>& work) {
    work();
    return true;
}

// The toolkit-free service hands its file work over as closures; they are run
// on a worker and, with the completion and all either holds, released on the
// main thread.
void off_the_main_thread(std::function<void()> work, std::function<void()> then) {
    in_background(std::move(work), run_work,
                  std::function<void(bool)>([then = std::move(then)](bool) { then(); }));
}

} // namespace

WorkingCase::WorkingCase(WebKitUserContentManager* manager, std::string origin,
                         std::filesystem::path file, shell::Services& services)
    : manager_(manager), origin_(std::move(origin)),
      kept_(std::make_shared<shell::WorkingCase>(shell::open_working_case(std::move(file)))) {
    g_object_ref(manager_);
    offer(kept_->latest, kept_->set_aside);
    services[shell::keep_case_request] = shell::keep_case_service(kept_, off_the_main_thread);
}

WorkingCase::~WorkingCase() {
    g_object_unref(manager_);
}

void WorkingCase::hand_back_latest() {
    offer(kept_->latest);
}

void WorkingCase::finish_writing() {
    while (shell::writes_pending(*kept_)) {
        g_main_context_iteration(nullptr, TRUE);
    }
}

void WorkingCase::write_latest_now() {
    shell::write_latest_now(*kept_);
}

// Replaces the script given before, for the documents that start from now on.
void WorkingCase::offer(const std::string& text, const std::string& set_aside) {
    if (script_) {
        webkit_user_content_manager_remove_script(manager_, script_.get());
    }
    const std::string source = shell::working_case_page_script(text, set_aside);
    const std::string pattern = origin_ + "/*";
    const char* const allow[] = {pattern.c_str(), nullptr};
    script_.reset(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow,
                                         nullptr));
    webkit_user_content_manager_add_script(manager_, script_.get());
}

} // namespace zavrek::gtk
