#include "shell/instance_lock.hpp"

#include "shell/file_writing.hpp"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace zavrek::shell {

InstanceLock::~InstanceLock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

InstanceClaim claim_profile(const std::filesystem::path& folder) {
    make_private_folder(folder);
    const std::filesystem::path file = folder / "instance.lock";
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return {};
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        return {.outcome = InstanceClaim::Outcome::first, .lock = InstanceLock(descriptor)};
    }
    const int error = errno;
    ::close(descriptor);
    return {.outcome = error == EWOULDBLOCK ? InstanceClaim::Outcome::already
                                            : InstanceClaim::Outcome::no_lock,
            .lock = std::nullopt};
}

std::filesystem::path show_request_file(const std::filesystem::path& folder) {
    return folder / "show-window.request";
}

void ask_first_to_show(const std::filesystem::path& folder) {
    // A new content each time, so that the first program sees a change even
    // when the file is already there.
    const std::string stamp = std::to_string(std::time(nullptr)) + " " + std::to_string(::getpid());
    replace_file_contents(show_request_file(folder), stamp, 0600);
}

} // namespace zavrek::shell
