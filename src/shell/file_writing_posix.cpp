#include "shell/file_writing.hpp"

#include "shell/descriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <random>

namespace zavrek::shell {
namespace {

namespace fs = std::filesystem;

// As many links as the kernel itself follows before giving up (ELOOP).
constexpr int most_links = 40;

FileWrite::Cause cause_of(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return FileWrite::Cause::disk_full;
    case EROFS:
        return FileWrite::Cause::read_only;
    case EACCES:
    case EPERM:
        return FileWrite::Cause::no_permission;
    default:
        return FileWrite::Cause::unknown;
    }
}

FileWrite failure(int error) {
    return {.outcome = FileWrite::Outcome::failed,
            .message = std::string("The file could not be written: ") + std::strerror(error) + ".",
            .cause = cause_of(error)};
}

// The path a chain of symbolic links ends at, which need not exist yet.
std::optional<fs::path> follow_links(fs::path path, int& error) {
    for (int step = 0; step <= most_links; ++step) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                return path;
            }
            error = errno;
            return std::nullopt;
        }
        if (!S_ISLNK(status.st_mode)) {
            return path;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            error = errno;
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(length));
        path = path.parent_path() / fs::path(target);
    }
    error = ELOOP;
    return std::nullopt;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A new file with a name of its own beside `target`, hidden while it is
// written; created with `mode` as the umask allows.
std::optional<fs::path> create_beside(const fs::path& target, mode_t mode, int& fd) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".";
        name.append(target.filename().string()).append(".");
        name.append(std::to_string(random() % 1000000000));
        const fs::path candidate = target.parent_path() / name;
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            return candidate;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Writes the file's folder entry through, so that the rename survives a power
// cut as well as the bytes do; a folder that cannot be synced loses nothing now.
void sync_folder(const fs::path& folder) {
    const Descriptor fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) {
        ::fsync(fd.get());
    }
}

} // namespace

FileWrite replace_file_contents(const fs::path& path, std::string_view bytes,
                                unsigned new_file_mode) {
    int error = 0;
    const std::optional<fs::path> target = follow_links(path, error);
    if (!target) {
        return failure(error);
    }
    struct stat old {};
    const bool exists = ::lstat(target->c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        return failure(errno);
    }
    if (exists && !S_ISREG(old.st_mode)) {
        return {.outcome = FileWrite::Outcome::not_a_regular_file,
                .message = "The chosen item is not a regular file (a folder, a pipe or a "
                           "device), so nothing was written to it."};
    }

    // An existing file's new copy starts readable by its owner alone, and gets
    // the old permissions only once it has the old owner: a group or mode
    // that cannot be given never leaves it more open than the old one.
    int raw_fd = -1;
    const std::optional<fs::path> temporary =
        create_beside(*target, exists ? 0600 : new_file_mode, raw_fd);
    if (!temporary) {
        return failure(errno);
    }
    Descriptor fd(raw_fd);
    const auto discard = [&](int why) {
        ::unlink(temporary->c_str());
        return failure(why);
    };
    if (exists) {
        if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
            // An ordinary user may still give the file a group of their own.
            (void)::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) {
            return discard(errno);
        }
    }
    if (!write_all(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
        return discard(errno);
    }
    if (fd.close() != 0) {
        return discard(errno);
    }
    if (::rename(temporary->c_str(), target->c_str()) != 0) {
        return discard(errno);
    }
    sync_folder(target->parent_path());
    return {.outcome = FileWrite::Outcome::written, .message = {}};
}

bool make_private_folder(const fs::path& folder) {
    if (folder.empty()) {
        return true;
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode);
    }
    if (folder.has_relative_path() && folder.parent_path() != folder) {
        make_private_folder(folder.parent_path());
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace zavrek::shell
