#include "shell/config.hpp"
#include "shell/stack_thread.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Win32StackThread, RunsTheWorkOnAThreadOfItsOwnWithTheWholeStackReserved) {
    const DWORD caller = GetCurrentThreadId();
    DWORD worker = caller;
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    const bool ran = zavrek::shell::run_on_thread_and_wait(
        zavrek::context_thread_stack_bytes, "app-context-gen", [&] {
            worker = GetCurrentThreadId();
            GetCurrentThreadStackLimits(&low, &high);
        });
    EXPECT_TRUE(ran);
    EXPECT_NE(worker, caller);
    EXPECT_EQ(high - low, zavrek::context_thread_stack_bytes);
}

} // namespace
