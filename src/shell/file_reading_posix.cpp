#include "shell/file_reading.hpp"

#include "shell/descriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    // One open, and every check on what it opened: a name checked first and
    // opened after could be a pipe by then, and opening a pipe waits for a
    // writer that may never come. O_NONBLOCK makes such an open return at
    // once; it changes nothing for a regular file.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        return refused(errno == ENOENT || errno == ELOOP || errno == ENXIO ? Outcome::not_a_file
                                                                           : Outcome::unreadable);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return refused(Outcome::unreadable);
    }
    if (!S_ISREG(status.st_mode)) {
        return refused(Outcome::not_a_file);
    }
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > limit) {
        return refused(Outcome::too_large);
    }

    // Read to the end rather than trusting the measured size: a file that grew
    // since is caught by the limit, one that shrank is taken as it is now.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return refused(Outcome::unreadable);
        }
        if (count == 0) {
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(count));
        if (bytes.size() > limit) {
            return refused(Outcome::too_large);
        }
    }

    const std::int64_t modified_ms =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return {.outcome = Outcome::read, .bytes = std::move(bytes), .modified_ms = modified_ms};
}

} // namespace zavrek::shell
