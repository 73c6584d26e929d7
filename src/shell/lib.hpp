// The program's start operation.
#pragma once

namespace zavrek {

// Runs the program: builds the context, opens the main window and runs the
// event loop. Ends the process with 0 once the window has been closed, or with
// 101 and a message on standard error when the program cannot start.
[[noreturn]] void run();

} // namespace zavrek
