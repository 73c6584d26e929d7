#include "shell/file_reading.hpp"

#include <windows.h>

#include <cstdint>
#include <utility>

namespace zavrek::shell {
namespace {

struct Handle {
    HANDLE value = INVALID_HANDLE_VALUE;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    explicit Handle(HANDLE held) : value(held) {}
    ~Handle() {
        if (value != INVALID_HANDLE_VALUE) {
            CloseHandle(value);
        }
    }
};

FileContents refused(FileContents::Outcome outcome) {
    FileContents contents;
    contents.outcome = outcome;
    return contents;
}

// 100 ns ticks since 1601 to milliseconds since 1970.
std::int64_t unix_ms(const FILETIME& time) {
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    constexpr std::uint64_t ticks_from_1601_to_1970 = 116444736000000000ULL;
    return static_cast<std::int64_t>((ticks - ticks_from_1601_to_1970) / 10000);
}

} // namespace

FileContents read_whole_file(const std::filesystem::path& path, std::size_t limit) {
    using Outcome = FileContents::Outcome;
    // One open, and every check on what it opened. Opening a pipe with no
    // server, or a device, fails or returns at once rather than waiting; a
    // folder cannot be opened without backup semantics, so it is told apart
    // by its attributes.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return refused(Outcome::not_a_file);
    }
    const Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.value == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return refused(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                               error == ERROR_PIPE_BUSY || error == ERROR_INVALID_NAME
                           ? Outcome::not_a_file
                           : Outcome::unreadable);
    }
    if (GetFileType(file.value) != FILE_TYPE_DISK) {
        return refused(Outcome::not_a_file);
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.value, &information)) {
        return refused(Outcome::unreadable);
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return refused(Outcome::not_a_file);
    }
    const std::uint64_t size =
        (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    if (size > limit) {
        return refused(Outcome::too_large);
    }

    // Read to the end rather than trusting the measured size: a file that grew
    // since is caught by the limit, one that shrank is taken as it is now.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    char chunk[64 * 1024];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file.value, chunk, sizeof chunk, &count, nullptr)) {
            return refused(Outcome::unreadable);
        }
        if (count == 0) {
            break;
        }
        bytes.append(chunk, count);
        if (bytes.size() > limit) {
            return refused(Outcome::too_large);
        }
    }
    return {.outcome = Outcome::read,
            .bytes = std::move(bytes),
            .modified_ms = unix_ms(information.ftLastWriteTime)};
}

} // namespace zavrek::shell
