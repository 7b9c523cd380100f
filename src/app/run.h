#pragma once

#include <span>

namespace wendrilo::app {

// The program's entry: builds the application and runs its event loop. The
// only argument it knows is "--automation" (let a WebDriver session drive the
// window, for end-to-end tests).
[[noreturn]] void run(std::span<char* const> arguments);

}  // namespace wendrilo::app
