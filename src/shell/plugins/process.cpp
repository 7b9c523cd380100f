/*
 * Ends or restarts the program through the window's desktop services; both commands are refused
 * when there is no window.
 */
#include "shell/plugins/process.h"

#include "shell/app_handle.h"
#include "shell/plugins/arguments.h"

namespace wendrilo::shell::plugins {

bool ProcessPlugin::handle(const AppHandle& app, std::string_view command, Invoke& call) {
  if (command != "exit" && command != "restart") return false;
  auto desktop = desktop_or_refuse(app, call, name(), command);
  if (!desktop) return true;
  if (command == "exit") {
    auto code = number_member(arguments(call), "code").value_or(0);
    // The page will not be there to hear the answer.
    call.responder.resolve(nullptr);
    // Only the low eight bits are passed, so a code of 256 exits with 0.
    desktop->exit(static_cast<int>(code & 0xff));
  }
  refuse(call, name(), command, desktop->restart());
  return true;
}

}  // namespace wendrilo::shell::plugins
