// File work that must not hold up the window: a disk that stalls (a network
// share, a sleeping drive) would otherwise freeze it until the disk answers.
#pragma once

#include "shell/working_case.hpp"

#include <windows.h>

namespace zavrek::win32 {

// A message-only window whose thread runs what worker threads hand back.
// Lives as long as the loop may still get such results.
class BackgroundResults {
  public:
    BackgroundResults();
    BackgroundResults(const BackgroundResults&) = delete;
    BackgroundResults& operator=(const BackgroundResults&) = delete;
    ~BackgroundResults();

    // Runs `work` on a thread of its own, then `then` on the thread that made
    // this object, from its message loop, once `work` has returned.
    shell::InBackground in_background() const;

  private:
    HWND window_ = nullptr;
};

} // namespace zavrek::win32
