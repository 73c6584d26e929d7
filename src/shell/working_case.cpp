#include "shell/working_case.hpp"

#include "shell/base64.hpp"
#include "shell/file_reading.hpp"

#include <cstdint>
#include <ctime>
#include <system_error>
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

namespace {

bool is_utf8(std::string_view bytes) {
    std::size_t index = 0;
    while (index < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[index]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xe  ? 3
                                   : (lead >> 3) == 0x1e ? 4
                                                         : 0;
        if (length == 0 || index + length > bytes.size()) {
            return false;
        }
        std::uint32_t point = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t next = 1; next < length; ++next) {
            const auto byte = static_cast<unsigned char>(bytes[index + next]);
            if ((byte >> 6) != 0x2) {
                return false;
            }
            point = (point << 6) | (byte & 0x3f);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
            return false;
        }
        index += length;
    }
    return true;
}

} // namespace

bool is_whole_text(std::string_view bytes) {
    return bytes.find('\0') == std::string_view::npos && is_utf8(bytes);
}

bool looks_like_kept_case(std::string_view bytes) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = bytes.find_first_not_of(blanks);
    const std::size_t last = bytes.find_last_not_of(blanks);
    return first != std::string_view::npos && bytes[first] == '{' && bytes[last] == '}' &&
           is_whole_text(bytes);
}

std::filesystem::path
damaged_copy_name(const std::filesystem::path& file, std::tm local_time,
                  const std::function<bool(const std::filesystem::path&)>& taken) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &local_time);
    const std::string stem = file.stem().string() + ".damaged-" + stamp;
    std::filesystem::path candidate = file.parent_path() / (stem + ".json");
    for (int n = 2; taken(candidate); ++n) {
        candidate = file.parent_path() / (stem + "-" + std::to_string(n) + ".json");
    }
    return candidate;
}

WorkingCase open_working_case(std::filesystem::path file) {
    WorkingCase kept;
    kept.file = std::move(file);
    FileContents contents = read_whole_file(kept.file, largest_working_case);
    if (contents.outcome == FileContents::Outcome::read && looks_like_kept_case(contents.bytes)) {
        kept.latest = std::move(contents.bytes);
        return kept;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(kept.file, error)) {
        return kept; // nothing there, or a folder: the first write says so
    }
    // Kept, but not readable as a case: moved aside, so that the first change
    // of this run cannot overwrite what someone may still recover from it.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::filesystem::path aside =
        damaged_copy_name(kept.file, local, [](const std::filesystem::path& path) {
            std::error_code ignored;
            return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
        });
    std::filesystem::rename(kept.file, aside, error);
    if (!error) {
        kept.set_aside = aside.filename().string();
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
        // Whatever reaches the file must read back as the text sent: never a
        // case cut at a zero byte, or bytes that are no UTF-8 (a lone
        // surrogate on its way from the page).
        if (!is_whole_text(payload)) {
            reply(R"({"written":false,"reason":"not_a_case"})");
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
std::string working_case_page_script(const std::string& text, const std::string& set_aside) {
    const auto function = working_case_script();
    std::string source = "(";
    source.append(reinterpret_cast<const char*>(function.data()), function.size());
    source.append(")('").append(encode_base64(text));
    if (!set_aside.empty()) {
        source.append("', '").append(encode_base64(set_aside));
    }
    source.append("');");
    return source;
}

} // namespace zavrek::shell
