#pragma once

#include <span>

#include "shell/builder.h"
#include "shell/webkitgtk/window_shell.h"

namespace wendrilo::app {

// The program's entry: builds the application and runs its event loop. The
// only argument it knows is "--automation" (let a WebDriver session drive the
// window, for end-to-end tests).
[[noreturn]] void run(std::span<char* const> arguments);

}  // namespace wendrilo::app

namespace wendrilo::app {

// Builds the configuration and the asset table, then the application from the
// builder, and runs its window. `run` calls it with the program's own builder.
[[noreturn]] void launch(shell::Builder builder, shell::webkitgtk::Options options);

}  // namespace wendrilo::app
