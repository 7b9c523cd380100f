#include "app/dispatch.h"

#include <cstring>
#include <exception>
#include <new>

namespace wendrilo::app {

bool dispatch(std::span<const Command> table, const shell::AppHandle& app, shell::Invoke& call) {
  const std::string& name = call.command;
  for (const Command& command : table) {
    // Lengths first, then the bytes: exact, letter case significant, nothing trimmed.
    if (command.name.size() != name.size() || std::memcmp(command.name.data(), name.data(), name.size()) != 0) {
      continue;
    }
    common::spawn(command.lane, [task = command.task, app, moved = std::move(call)]() mutable {
      Call call(std::move(app), std::move(moved));
      run_task(task, call);
    });
    return true;
  }
  return false;
}

void run_task(CommandTask task, Call& call) noexcept {
  try {
    task(call);
  } catch (const std::bad_alloc&) {
    if (!call.settled()) call.reject_failure("out of memory");
  } catch (const std::exception& error) {
    if (!call.settled()) call.reject_failure(error.what());
  } catch (...) {
    if (!call.settled()) call.reject_failure("an unknown exception");
  }
}

}  // namespace wendrilo::app
