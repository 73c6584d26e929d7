#include "shell/file_reading.hpp"

#include <chrono>
#include <fstream>
#include <system_error>

namespace zavrek::shell {
namespace {

FileContents refused(FileContents::Outcome outcome) {
    FileContents contents;
    contents.outcome = outcome;
    return contents;
}

} // namespace

FileContents read_whole_file(const std::filesystem::path& path, std::size_t limit) {
    using Outcome = FileContents::Outcome;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return refused(Outcome::not_a_file);
    }
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        return refused(Outcome::unreadable);
    }
    if (size > limit) {
        return refused(Outcome::too_large);
    }
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error) {
        return refused(Outcome::unreadable);
    }

    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return refused(Outcome::unreadable);
    }
    // Read to the end rather than trusting the measured size: a file that grew
    // since is caught by the limit, one that shrank is taken as it is now.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    char chunk[64 * 1024];
    while (stream) {
        stream.read(chunk, sizeof chunk);
        bytes.append(chunk, static_cast<std::size_t>(stream.gcount()));
        if (bytes.size() > limit) {
            return refused(Outcome::too_large);
        }
    }
    if (stream.bad()) {
        return refused(Outcome::unreadable);
    }

    const auto since_epoch = std::chrono::file_clock::to_sys(modified).time_since_epoch();
    return {.outcome = Outcome::read,
            .bytes = std::move(bytes),
            .modified_ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count()};
}

} // namespace zavrek::shell
