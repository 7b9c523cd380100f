#pragma once

#include <span>
#include <string_view>

#include "app/call.h"
#include "shell/app_handle.h"

namespace wendrilo::app {

// A command's task: it fetches its states, decodes its arguments, works and settles.
using CommandTask = void (*)(Call call);

struct Command {
  std::string_view name;
  CommandTask task;
};

// Matches the call's name exactly against the table; on a match spawns the task
// detached on the shared runtime and answers true at once. No match: false,
// and the call stays with the shell, which rejects it.
bool dispatch(std::span<const Command> table, const shell::AppHandle& app, shell::Invoke& call);

}  // namespace wendrilo::app
