#pragma once

namespace wendrilo::app {

// The program's entry: builds the application and runs its event loop.
[[noreturn]] void run();

}  // namespace wendrilo::app
