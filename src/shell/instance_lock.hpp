// One program per profile: two windows on the same data folder would keep the
// same working case, each overwriting the other's. The first start holds a
// lock on a file in that folder for as long as it runs; a later start finds it
// held, asks the first to show its window, and ends. POSIX only so far
// (instance_lock_posix.cpp).
#pragma once

#include <filesystem>
#include <optional>

namespace zavrek::shell {

// The lock of one running program, released when this goes (or the process
// ends in any way: the system releases it).
class InstanceLock {
  public:
    explicit InstanceLock(int descriptor) : descriptor_(descriptor) {}
    InstanceLock(InstanceLock&& other) noexcept : descriptor_(other.descriptor_) {
        other.descriptor_ = -1;
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    InstanceLock& operator=(InstanceLock&&) = delete;
    ~InstanceLock();

  private:
    int descriptor_;
};

struct InstanceClaim {
    enum class Outcome {
        first,   // this program holds the profile
        already, // another program holds it
        no_lock, // the folder takes no lock file (read-only, full): run anyway
    };
    Outcome outcome = Outcome::no_lock;
    std::optional<InstanceLock> lock; // when first
};

// Takes the profile whose data folder is `folder` (made when missing).
InstanceClaim claim_profile(const std::filesystem::path& folder);

// The file a later start touches to have the first show its window.
std::filesystem::path show_request_file(const std::filesystem::path& folder);

// Asks the program holding the profile in `folder` to show its window.
void ask_first_to_show(const std::filesystem::path& folder);

} // namespace zavrek::shell
