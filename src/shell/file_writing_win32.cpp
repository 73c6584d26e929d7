#include "shell/file_writing.hpp"

#include <windows.h>

#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace zavrek::shell {
namespace {

namespace fs = std::filesystem;

struct Handle {
    HANDLE value = INVALID_HANDLE_VALUE;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    explicit Handle(HANDLE held) : value(held) {}
    ~Handle() { close(); }
    bool close() {
        const bool closed = value == INVALID_HANDLE_VALUE || CloseHandle(value);
        value = INVALID_HANDLE_VALUE;
        return closed;
    }
};

// The system's own sentence for the error, in UTF-8, without its full stop.
std::string describe(DWORD error) {
    std::string text = std::system_category().message(static_cast<int>(error));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(error) : text;
}

FileWrite failure(DWORD error) {
    return {.outcome = FileWrite::Outcome::failed,
            .message = "The file could not be written: " + describe(error) + "."};
}

// The file a path leads to once every link and junction on the way is
// followed; the path itself when nothing is there yet.
fs::path final_path(const fs::path& path) {
    const Handle file(CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.value == INVALID_HANDLE_VALUE) {
        return path;
    }
    std::wstring target(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file.value, target.data(),
                                                       static_cast<DWORD>(target.size()), 0);
        if (length == 0) {
            return path;
        }
        if (length < target.size()) {
            target.resize(length);
            return target;
        }
        target.resize(length + 1);
    }
}

bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk =
            bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// A new hidden file with a name of its own beside `target`, written through
// to the disk.
std::optional<fs::path> create_beside(const fs::path& target, HANDLE& file) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = L".";
        name.append(target.filename().wstring()).append(L".");
        name.append(std::to_wstring(random() % 1000000000));
        const fs::path candidate = target.parent_path() / name;
        file = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            return candidate;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

// The new copy takes the old file's place with ReplaceFileW, which keeps the
// old file's security descriptor (owner and permissions), attributes and
// streams; a new file gets its folder's inherited permissions (Windows has no
// mode to give it, so `new_file_mode` has no use here).
FileWrite replace_file_contents(const fs::path& path, std::string_view bytes, unsigned) {
    const fs::path target = final_path(path);
    const DWORD old_attributes = GetFileAttributesW(target.c_str());
    const bool exists = old_attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        // A missing folder fails below, when the new copy cannot be made.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            return failure(error);
        }
    }
    const auto not_regular = [] {
        return FileWrite{.outcome = FileWrite::Outcome::not_a_regular_file,
                         .message = "The chosen item is not a regular file (a folder, a pipe or a "
                                    "device), so nothing was written to it."};
    };
    if (exists && (old_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return not_regular();
    }
    if (exists) {
        const Handle old(CreateFileW(target.c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
        if (old.value != INVALID_HANDLE_VALUE && GetFileType(old.value) != FILE_TYPE_DISK) {
            return not_regular();
        }
    }

    HANDLE raw = INVALID_HANDLE_VALUE;
    const std::optional<fs::path> temporary = create_beside(target, raw);
    if (!temporary) {
        return failure(GetLastError());
    }
    Handle file(raw);
    const auto discard = [&](DWORD why) {
        file.close();
        DeleteFileW(temporary->c_str());
        return failure(why);
    };
    if (!write_all(file.value, bytes) || !FlushFileBuffers(file.value)) {
        return discard(GetLastError());
    }
    if (!file.close()) {
        return discard(GetLastError());
    }
    if (exists) {
        if (!ReplaceFileW(target.c_str(), temporary->c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            return discard(GetLastError());
        }
        // The copy was hidden while it was written; the file is as it was.
        SetFileAttributesW(target.c_str(), old_attributes);
    } else {
        if (!MoveFileExW(temporary->c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return discard(GetLastError());
        }
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    return {.outcome = FileWrite::Outcome::written, .message = {}};
}

// Under the user's local application-data folder, a new folder inherits
// permissions that let this user alone in.
bool make_private_folder(const fs::path& folder) {
    if (folder.empty()) {
        return true;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

} // namespace zavrek::shell
