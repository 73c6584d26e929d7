// The working case kept in a file of the program's own, beside the web view's
// storage: the page hands every change over as it happens (the bridge request
// "keepCase", whose payload is the case's JSON text), a worker writes it
// atomically, newest last, and the next start hands it back to the page
// (`window.zavrekWorkingCase.kept`), so that a crash loses at most the change
// of the last few milliseconds rather than the web view's last second of
// storage.
//
// Plain data and free functions: the backend owns the state, runs the writes
// off the window's thread with its own means, and injects the page script.
#pragma once

#include "shell/bridge.hpp"
#include "shell/file_writing.hpp"

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zavrek::shell {

// The page refuses case files over 1 MiB; a working case is one.
inline constexpr std::size_t largest_working_case = 1024 * 1024;

inline constexpr const char* keep_case_request = "keepCase";

struct WorkingCase {
    std::filesystem::path file;
    std::string latest;                   // the newest case the page handed over
    std::optional<std::string> unwritten; // newer than what is being written
    std::vector<Reply> unwritten_replies; // the requests `unwritten` answers
    std::vector<Reply> writing_replies;   // the requests the write under way answers
    bool writing = false;
    // The name a kept file that could not be read was given at start, moved
    // aside rather than overwritten by the first change; empty when none was.
    std::string set_aside;
};

// Whether `bytes` are UTF-8 text without a zero byte.
bool is_whole_text(std::string_view bytes);

// Whether `bytes` can be a kept case at all: UTF-8 text without a zero byte,
// one JSON object from its first character to its last (blanks aside). A file
// cut short by a crash, or overwritten by something else, is not.
bool looks_like_kept_case(std::string_view bytes);

// The name a damaged kept file is moved to, beside it:
// working-case.damaged-<local date and time>.json, with -2, -3... when taken.
std::filesystem::path
damaged_copy_name(const std::filesystem::path& file, std::tm local_time,
                  const std::function<bool(const std::filesystem::path&)>& taken);

// Runs `work` off the window's thread, then `then` back on it once `work` has
// returned. `work` must touch nothing the window's thread uses.
using InBackground = std::function<void(std::function<void()> work, std::function<void()> then)>;

// The case kept in `file` by an earlier run (none when it is missing,
// unreadable, too large or damaged). A file that is there but cannot be used
// is renamed aside (`set_aside`), never deleted. Reads the file on the calling
// thread: one small file, needed before the first document starts.
WorkingCase open_working_case(std::filesystem::path file);

// Takes a new case from the page. Returns the bytes to write now when no write
// is under way; otherwise the case waits, replacing any older one still
// waiting, and is written when the write under way ends. `reply` is answered
// once a write that holds this case, or a newer one, has ended.
std::optional<std::string> take_case(WorkingCase& kept, std::string text, Reply reply);

// Ends the write under way with `outcome`: answers the requests it held and
// returns the bytes to write next, if a newer case waits.
std::optional<std::string> finish_write(WorkingCase& kept, const FileWrite& outcome);

// The blocking write of the case file, folder made first (private, as the web
// view's own storage folder is). Safe on any thread.
FileWrite write_case_file(const std::filesystem::path& file, std::string_view bytes);

// The reply to a keep request: {"written":true}, or {"written":false,
// "reason":"failed"|"not_a_regular_file","message":...,"cause":"disk_full"|
// "read_only"|"no_permission"|"unknown","folder":...}, `folder` being where
// the case is kept.
std::string keep_reply(const FileWrite& outcome, const std::filesystem::path& folder = {});

// The "keepCase" service: the whole round of take, write off the thread,
// finish and next write. `kept` is shared with the backend, which keeps it
// alive while writes may still end.
Service keep_case_service(std::shared_ptr<WorkingCase> kept, InBackground in_background);

// Whether a write is under way or waits.
bool writes_pending(const WorkingCase& kept);

// Writes the newest case on this thread, for a program about to end at once,
// with no loop left to finish the writes under way.
void write_latest_now(WorkingCase& kept);

// The page script that gives documents `window.zavrekWorkingCase` with `kept`
// as `text` (none when empty) and `setAside` as `set_aside` (none when empty);
// to run after the bridge script.
std::string working_case_page_script(const std::string& text, const std::string& set_aside = {});

// The page script's function, compiled in from working_case.js; a zero byte
// follows the span.
std::span<const unsigned char> working_case_script();

} // namespace zavrek::shell
