// Writing the whole of a file the user chose, so that a save never leaves a
// half-written file behind and never changes what kind of file it is: the
// bytes go to a new file beside the target, reach the disk, and only then
// take the target's place, with the target's permissions and owner.
//
// One interface, two implementations: file_writing_posix.cpp and
// file_writing_win32.cpp (ReplaceFileW / MoveFileExW, written through).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zavrek::shell {

struct FileWrite {
    enum class Outcome {
        written,
        not_a_regular_file, // a folder, pipe, device or socket: left as it was
        failed,             // no permission, no space, a read-only disk...
    };
    // Why a failed write failed, where the system tells: what a user can do
    // about a full disk differs from a read-only one.
    enum class Cause {
        unknown,
        disk_full,     // no space, or the user's quota reached
        read_only,     // a file system mounted read-only
        no_permission, // the folder or file may not be written by this user
    };
    Outcome outcome = Outcome::failed;
    std::string message; // for the user, when not written
    Cause cause = Cause::unknown;
};

// Makes `bytes` the whole content of the file at `path`. A symbolic link is
// followed and the file it leads to is written (created when the link dangles);
// an existing file keeps its mode, and its owner and group where this process
// may set them; a new file gets `new_file_mode` as the umask allows. A failure
// at any step leaves the old file untouched.
FileWrite replace_file_contents(const std::filesystem::path& path, std::string_view bytes,
                                unsigned new_file_mode = 0666);

// Makes `folder` and the folders above it that are missing, each readable by
// this user alone where the system has such modes. Returns whether it exists.
bool make_private_folder(const std::filesystem::path& folder);

} // namespace zavrek::shell
