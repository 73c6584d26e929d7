#include "gtk/working_case.hpp"

#include "gtk/background.hpp"
#include "gtk/working_case_script.hpp"
#include "shell/base64.hpp"
#include "shell/file_reading.hpp"
#include "shell/file_writing.hpp"

#include <cstddef>
#include <functional>
#include <utility>

namespace zavrek::gtk {
namespace {

// The page refuses case files over 1 MiB; a working case is one.
constexpr std::size_t largest_case = 1024 * 1024;

} // namespace

WorkingCase::WorkingCase(WebKitUserContentManager* manager, std::string origin,
                         std::filesystem::path file)
    : manager_(manager), origin_(std::move(origin)), file_(std::move(file)),
      alive_(std::make_shared<WorkingCase*>(this)) {
    // One small file in the program's own folder, read before the window
    // shows: the document needs it at its start.
    shell::FileContents kept = shell::read_whole_file(file_, largest_case);
    if (kept.outcome == shell::FileContents::Outcome::read) {
        latest_ = std::move(kept.bytes);
    }
    offer(latest_);
    g_object_ref(manager_);
    webkit_user_content_manager_register_script_message_handler(manager_, "zavrekKeepCase",
                                                                nullptr);
    handler_ = g_signal_connect(manager_, "script-message-received::zavrekKeepCase",
                                G_CALLBACK(on_message), this);
}

WorkingCase::~WorkingCase() {
    *alive_ = nullptr;
    g_signal_handler_disconnect(manager_, handler_);
    g_object_unref(manager_);
}

void WorkingCase::hand_back_latest() {
    offer(latest_);
}

void WorkingCase::finish_writing() {
    while (writing_) {
        g_main_context_iteration(nullptr, TRUE);
    }
}

void WorkingCase::write_latest_now() {
    if (!writing_) {
        return; // everything handed over is on disk
    }
    g_mkdir_with_parents(file_.parent_path().c_str(), 0700);
    shell::replace_file_contents(file_, latest_, 0600);
}

void WorkingCase::on_message(WebKitUserContentManager*, JSCValue* message, gpointer self) {
    if (!jsc_value_is_string(message)) {
        return;
    }
    const CharPtr text(jsc_value_to_string(message));
    std::string case_text(text.get());
    if (case_text.size() <= largest_case) {
        static_cast<WorkingCase*>(self)->keep(std::move(case_text));
    }
}

// Changes come faster than a disk takes them: one write at a time, and the
// next one writes whatever is newest by then, so the file ends as the last
// change and never goes back to an older one.
void WorkingCase::keep(std::string text) {
    latest_ = text;
    unwritten_ = std::move(text);
    if (!writing_) {
        write_next();
    }
}

namespace {

struct CaseWrite {
    std::string bytes;
    std::filesystem::path file;
};

bool write_case(const CaseWrite& job) {
    // Private, as the web view's own storage folder is.
    g_mkdir_with_parents(job.file.parent_path().c_str(), 0700);
    return shell::replace_file_contents(job.file, job.bytes, 0600).outcome ==
           shell::FileWrite::Outcome::written;
}

} // namespace

void WorkingCase::write_next() {
    if (!unwritten_) {
        writing_ = false;
        return;
    }
    writing_ = true;
    CaseWrite job{.bytes = std::move(*unwritten_), .file = file_};
    unwritten_.reset();
    in_background(std::move(job), write_case, std::function<void(bool)>([alive = alive_](bool) {
                      if (*alive != nullptr) {
                          (*alive)->write_next();
                      }
                  }));
}

// The page script, called with the case in base64, replaces the one given
// before, for the documents that start from now on.
void WorkingCase::offer(const std::string& text) {
    if (script_) {
        webkit_user_content_manager_remove_script(manager_, script_.get());
    }
    const auto function = working_case_script();
    std::string source = "(";
    source.append(reinterpret_cast<const char*>(function.data()), function.size());
    source.append(")('").append(shell::encode_base64(text)).append("');");
    const std::string pattern = origin_ + "/*";
    const char* const allow[] = {pattern.c_str(), nullptr};
    script_.reset(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow,
                                         nullptr));
    webkit_user_content_manager_add_script(manager_, script_.get());
}

} // namespace zavrek::gtk
