#include "shell/stack_thread.hpp"

#include <pthread.h>

namespace zavrek::shell {
namespace {

struct Job {
    const char* name;
    const std::function<void()>* work;
};

void* run_job(void* data) {
    const auto* job = static_cast<const Job*>(data);
    // Linux limits thread names to 15 bytes; a longer one is simply not applied.
    pthread_setname_np(pthread_self(), job->name);
    (*job->work)();
    return nullptr;
}

} // namespace

bool run_on_thread_and_wait(std::size_t stack_bytes, const char* name,
                            const std::function<void()>& work) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    Job job{name, &work};
    pthread_t thread;
    const bool created = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                         pthread_create(&thread, &attributes, run_job, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!created) {
        return false;
    }
    pthread_join(thread, nullptr);
    return true;
}

} // namespace zavrek::shell
