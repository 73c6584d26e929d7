// File work that must not hold up the window: a disk that stalls (a network
// mount, a sleeping drive) would otherwise freeze it until the disk answers.
//
// The worker thread is handed nothing it could share with the toolkit: a plain
// function that cannot capture anything, a copy of its input (paths, bytes) and
// a slot for its plain result. Everything else a job holds, the completion with
// whatever page reply or script context it keeps alive, is made, run and
// released on the main thread. Letting the last reference to a WebKit or
// JavaScriptCore object drop on a worker corrupts the engine's memory.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace zavrek::gtk {

namespace detail {

// Runs `work(job)` on one of GIO's worker threads, then `finish(job)` on the
// thread that runs the default main context. The worker touches `job` only
// inside `work`; `finish` is the one that frees it.
void hand_to_worker(void* job, void (*work)(void*), void (*finish)(void*));

template <typename Input, typename Result> struct Job {
    Input input;
    Result (*work)(const Input&);
    std::function<void(Result)> then;
    Result result{};
};

} // namespace detail

// Runs `work(input)` on a worker thread, then `then` with its result on the
// main thread. `then` is where results reach the page.
template <typename Input, typename Result>
void in_background(Input input, Result (*work)(const Input&), std::function<void(Result)> then) {
    static_assert(!std::is_pointer_v<Input> && !std::is_pointer_v<Result>,
                  "a worker is handed values, never something it could share");
    using Job = detail::Job<Input, Result>;
    auto* job = new Job{std::move(input), work, std::move(then)};
    detail::hand_to_worker(
        job,
        [](void* data) {
            auto* held = static_cast<Job*>(data);
            held->result = held->work(held->input);
        },
        [](void* data) {
            const std::unique_ptr<Job> held(static_cast<Job*>(data));
            held->then(std::move(held->result));
        });
}

} // namespace zavrek::gtk
