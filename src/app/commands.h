#pragma once

#include <span>

#include "app/dispatch.h"

namespace wendrilo::app {

// The program's commands, by the names the page calls them.
std::span<const Command> command_table();

}  // namespace wendrilo::app
