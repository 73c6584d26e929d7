// Reading the one file a user chose to open, whole, within a size limit: the
// page gets the bytes in one message, so a huge or endless file (a device, a
// pipe) must be refused rather than loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace zavrek::shell {

struct FileContents {
    enum class Outcome {
        read,
        too_large,  // more than the limit
        not_a_file, // a folder, device, pipe or socket, or nothing at all
        unreadable, // no permission, or a read error
    };
    Outcome outcome = Outcome::unreadable;
    std::string bytes;            // when read
    std::int64_t modified_ms = 0; // last modification, ms since 1970, when read
};

// The bytes of the regular file at `path` (symbolic links followed), at most
// `limit` of them. A file that grows past the limit while being read is too
// large.
FileContents read_whole_file(const std::filesystem::path& path, std::size_t limit);

} // namespace zavrek::shell
