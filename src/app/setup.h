#pragma once

#include "shell/builder.h"

namespace wendrilo::app {

// Registers the program's states, plugins, setup hook and invoke handler. The
// window and the headless harness build the same application from it.
void configure(shell::Builder& builder);

// Runs once when the event loop is ready; never fails.
void app_setup(const shell::AppHandle& app);

// The shell's view of the compiled configuration.
shell::Config shell_config();

}  // namespace wendrilo::app
