#pragma once

#include <span>

#include "app/dispatch.h"

namespace wendrilo::app {

// The program's commands, by the names the page calls them.
std::span<const Command> command_table();

// The program's invoke handler, over its own command table.
bool dispatch_invoke(const shell::AppHandle& app, shell::Invoke& call);

}  // namespace wendrilo::app
