#include "app/dispatch.h"

#include <cstring>

namespace wendrilo::app {

bool dispatch(std::span<const Command> table, const shell::AppHandle& app, shell::Invoke& call) {
  const std::string& name = call.command;
  for (const Command& command : table) {
    // Lengths first, then the bytes: exact, letter case significant, nothing trimmed.
    if (command.name.size() != name.size() || std::memcmp(command.name.data(), name.data(), name.size()) != 0) {
      continue;
    }
    // The call is built here, once, and travels to its worker inside the task.
    // A call whose batch stopped before it is refused where it would have run,
    // after every call before it on its lane.
    common::spawn(command.lane, [task = command.task, place = std::move(call.batch),
                                 built = Call(app, command.name, std::move(call.body),
                                              std::move(call.responder))]() mutable {
      if (auto refused = place.refusal()) return built.reject_failure(*refused);
      run_guarded(built, task);
    });
    return true;
  }
  return false;
}

}  // namespace wendrilo::app
