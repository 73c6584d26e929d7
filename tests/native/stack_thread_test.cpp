/*
 * Checks a helper that runs a callable on a new thread with a given stack size and name, and
 * returns once it is done. The work records what it sees from inside the thread into a Seen on the
 * caller's stack, and the tests compare that record with the request. A thread that cannot be
 * created must leave the record at its defaults.
 */
#include "shell/config.hpp"
#include "shell/stack_thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <string>

namespace {

using zavrek::shell::run_on_thread_and_wait;

struct Seen {
    bool ran = false;
    bool other_thread = false;
    std::size_t stack_bytes = 0;
    std::string name;
};

Seen run_and_look(std::size_t stack_bytes, const char* name) {
    Seen seen;
    const pthread_t caller = pthread_self();
    // The work writes to locals by reference, so this is sound only because the call does not
    // return before the work has ended.
    const bool created = run_on_thread_and_wait(stack_bytes, name, [&] {
        seen.ran = true;
        seen.other_thread = pthread_equal(caller, pthread_self()) == 0;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &seen.stack_bytes);
            pthread_attr_destroy(&attributes);
        }
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        seen.name = buffer;
    });
    // The return value must agree with whether the work ran, in the success and the failure case
    // alike.
    EXPECT_EQ(created, seen.ran);
    return seen;
}

TEST(StackThread, RunsTheWorkOnAThreadWithTheRequestedStackAndWaits) {
    // Linux allows 15 characters and a null in a thread name, and "app-context-gen" uses all 15; a
    // longer one would be rejected by pthread_setname_np.
    const struct {
        std::size_t stack_bytes;
        const char* name;
    } cases[] = {
        {zavrek::context_thread_stack_bytes, "app-context-gen"},
        {1024 * 1024, "small"},
        {64 * 1024 * 1024, "large"},
    };
    for (const auto& c : cases) {
        const Seen seen = run_and_look(c.stack_bytes, c.name);
        EXPECT_TRUE(seen.ran) << c.name;
        EXPECT_TRUE(seen.other_thread) << c.name;
        EXPECT_EQ(seen.stack_bytes, c.stack_bytes) << c.name;
        EXPECT_EQ(seen.name, c.name);
    }
}

TEST(StackThread, ReportsAThreadThatCannotBeCreatedWithoutRunningTheWork) {
    // Far more address space than any machine gives one stack.
    const std::size_t impossible = std::size_t{1} << 62;
    const Seen seen = run_and_look(impossible, "impossible");
    EXPECT_FALSE(seen.ran);
}

TEST(StackThread, TheContextStackIsEightMebibytes) {
    EXPECT_EQ(zavrek::context_thread_stack_bytes, 8u * 1024 * 1024);
}

} // namespace
