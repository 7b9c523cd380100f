#pragma once

#include <span>
#include <string_view>

#include "app/call.h"
#include "common/runtime.h"
#include "shell/app_handle.h"

namespace wendrilo::app {

// A command's task: it fetches its states, decodes its arguments, works and
// settles, or moves the call on to work that settles it later.
using CommandTask = void (*)(Call& call);

struct Command {
  // Lives as long as the program (a literal): the calls it matches carry it.
  std::string_view name;
  CommandTask task;
  // Where the task runs: database commands on their one ordered lane, blocking
  // device work on its own, the rest on the shared pool.
  common::Lane lane = common::Lane::shared;
};

// Matches the call's name exactly against the table; on a match spawns the task
// detached on the command's lane and answers true at once. No match: false,
// and the call stays with the shell, which rejects it.
bool dispatch(std::span<const Command> table, const shell::AppHandle& app, shell::Invoke& call);

}  // namespace wendrilo::app
