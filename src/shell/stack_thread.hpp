// A thread whose stack size is chosen by the caller, for work that needs more
// stack than the platform's default.
#pragma once

#include <cstddef>
#include <functional>

namespace zavrek::shell {

// Runs `work` on a new thread named `name` with a stack of exactly
// `stack_bytes`, and waits for it to finish. Returns false, without running
// `work`, when such a thread cannot be created.
bool run_on_thread_and_wait(std::size_t stack_bytes, const char* name,
                            const std::function<void()>& work);

} // namespace zavrek::shell
