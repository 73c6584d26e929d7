#include "shell/working_case.hpp"

#include "shell/base64.hpp"
#include "shell/file_reading.hpp"

#include <utility>

namespace zavrek::shell {
namespace {

void answer(std::vector<Reply>& replies, const std::string& json) {
    std::vector<Reply> answering = std::move(replies);
    replies.clear();
    for (Reply& reply : answering) {
        reply(json);
    }
}

void write_in_background(const std::shared_ptr<WorkingCase>& kept,
                         const InBackground& in_background, std::string bytes) {
    auto outcome = std::make_shared<FileWrite>();
    in_background([outcome, file = kept->file,
                   bytes = std::move(bytes)] { *outcome = write_case_file(file, bytes); },
                  [kept, in_background, outcome] {
                      if (std::optional<std::string> next = finish_write(*kept, *outcome)) {
                          write_in_background(kept, in_background, std::move(*next));
                      }
                  });
}

} // namespace

WorkingCase open_working_case(std::filesystem::path file) {
    WorkingCase kept;
    kept.file = std::move(file);
    FileContents contents = read_whole_file(kept.file, largest_working_case);
    if (contents.outcome == FileContents::Outcome::read) {
        kept.latest = std::move(contents.bytes);
    }
    return kept;
}

// Changes come faster than a disk takes them: one write at a time, and the
// next one writes whatever is newest by then, so the file ends as the last
// change and never goes back to an older one.
std::optional<std::string> take_case(WorkingCase& kept, std::string text, Reply reply) {
    kept.latest = text;
    if (kept.writing) {
        kept.unwritten = std::move(text);
        kept.unwritten_replies.push_back(std::move(reply));
        return std::nullopt;
    }
    kept.writing = true;
    kept.writing_replies.push_back(std::move(reply));
    return text;
}

std::optional<std::string> finish_write(WorkingCase& kept, const FileWrite& outcome) {
    answer(kept.writing_replies, keep_reply(outcome, kept.file.parent_path()));
    if (!kept.unwritten) {
        kept.writing = false;
        return std::nullopt;
    }
    std::string next = std::move(*kept.unwritten);
    kept.unwritten.reset();
    kept.writing_replies = std::move(kept.unwritten_replies);
    kept.unwritten_replies.clear();
    return next;
}

FileWrite write_case_file(const std::filesystem::path& file, std::string_view bytes) {
    make_private_folder(file.parent_path());
    return replace_file_contents(file, bytes, 0600);
}

namespace {

const char* cause_name(FileWrite::Cause cause) {
    switch (cause) {
    case FileWrite::Cause::disk_full:
        return "disk_full";
    case FileWrite::Cause::read_only:
        return "read_only";
    case FileWrite::Cause::no_permission:
        return "no_permission";
    case FileWrite::Cause::unknown:
        break;
    }
    return "unknown";
}

} // namespace

std::string keep_reply(const FileWrite& outcome, const std::filesystem::path& folder) {
    if (outcome.outcome == FileWrite::Outcome::written) {
        return R"({"written":true})";
    }
    const char* reason =
        outcome.outcome == FileWrite::Outcome::not_a_regular_file ? "not_a_regular_file" : "failed";
    // The cause and the folder are what the page tells its user; the message
    // is the system's own words, for the curious.
    return std::string(R"({"written":false,"reason":")") + reason + R"(","message":)" +
           json_string(outcome.message) + R"(,"cause":")" + cause_name(outcome.cause) +
           R"(","folder":)" + json_string(folder.string()) + "}";
}

Service keep_case_service(std::shared_ptr<WorkingCase> kept, InBackground in_background) {
    return [kept = std::move(kept), in_background = std::move(in_background)](std::string payload,
                                                                              Reply reply) {
        if (payload.size() > largest_working_case) {
            reply(R"({"written":false,"reason":"too_large"})");
            return;
        }
        if (std::optional<std::string> bytes = take_case(*kept, std::move(payload), reply)) {
            write_in_background(kept, in_background, std::move(*bytes));
        }
    };
}

bool writes_pending(const WorkingCase& kept) {
    return kept.writing;
}

void write_latest_now(WorkingCase& kept) {
    if (kept.writing) {
        write_case_file(kept.file, kept.latest);
    }
}

// The page script, called with the case in base64, replaces the one given
// before, for the documents that start from now on.
std::string working_case_page_script(const std::string& text) {
    const auto function = working_case_script();
    std::string source = "(";
    source.append(reinterpret_cast<const char*>(function.data()), function.size());
    source.append(")('").append(encode_base64(text)).append("');");
    return source;
}

} // namespace zavrek::shell
