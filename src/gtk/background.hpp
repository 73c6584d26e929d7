// File work that must not hold up the window: a disk that stalls (a network
// mount, a sleeping drive) would otherwise freeze it until the disk answers.
#pragma once

#include <functional>

namespace zavrek::gtk {

// Runs `work` on one of GIO's worker threads, then `then` on the thread that
// runs the default main context, once `work` has returned. `work` must touch
// nothing the main thread uses; `then` is where results reach the page.
void in_background(std::function<void()> work, std::function<void()> then);

} // namespace zavrek::gtk
