#include "gtk/background.hpp"

#include "gtk/gobject_ptr.hpp"

#include <gio/gio.h>

#include <atomic>
#include <memory>

namespace zavrek::gtk::detail {
namespace {

// GLib's queues already order each side's writes before the other's reads;
// the two flags say so where a thread checker, which cannot see inside GLib,
// looks.
struct Handoff {
    void* job;
    void (*work)(void*);
    void (*finish)(void*);
    std::atomic<bool> handed{false};
    std::atomic<bool> worked{false};
};

gboolean finish_on_main(gpointer data) {
    const std::unique_ptr<Handoff> handoff(static_cast<Handoff*>(data));
    handoff->worked.load(std::memory_order_acquire);
    handoff->finish(handoff->job);
    return G_SOURCE_REMOVE;
}

// The task carries no data, callback or source object of ours, so whichever
// thread lets it go last releases nothing but GLib's own bookkeeping.
void run_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* handoff = static_cast<Handoff*>(data);
    handoff->handed.load(std::memory_order_acquire);
    handoff->work(handoff->job);
    handoff->worked.store(true, std::memory_order_release);
    g_task_return_boolean(task, TRUE);
    // From here on the job belongs to the main thread.
    g_idle_add_full(G_PRIORITY_DEFAULT, finish_on_main, handoff, nullptr);
}

} // namespace

void hand_to_worker(void* job, void (*work)(void*), void (*finish)(void*)) {
    const auto task = adopt(g_task_new(nullptr, nullptr, nullptr, nullptr));
    auto* handoff = new Handoff{.job = job, .work = work, .finish = finish};
    handoff->handed.store(true, std::memory_order_release);
    g_task_set_task_data(task.get(), handoff, nullptr);
    g_task_run_in_thread(task.get(), run_on_worker);
}

} // namespace zavrek::gtk::detail
