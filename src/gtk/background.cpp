#include "gtk/background.hpp"

#include "gtk/gobject_ptr.hpp"

#include <gio/gio.h>

#include <utility>

namespace zavrek::gtk {
namespace {

struct Job {
    std::function<void()> work;
    std::function<void()> then;
};

void run_work(GTask* task, gpointer, gpointer data, GCancellable*) {
    static_cast<Job*>(data)->work();
    g_task_return_boolean(task, TRUE);
}

void run_then(GObject*, GAsyncResult* result, gpointer) {
    static_cast<Job*>(g_task_get_task_data(G_TASK(result)))->then();
}

} // namespace

void in_background(std::function<void()> work, std::function<void()> then) {
    const auto task = adopt(g_task_new(nullptr, nullptr, run_then, nullptr));
    g_task_set_task_data(task.get(), new Job{std::move(work), std::move(then)},
                         [](gpointer data) { delete static_cast<Job*>(data); });
    g_task_run_in_thread(task.get(), run_work);
}

} // namespace zavrek::gtk
