/*
 * Closes a resource the page holds, named by the id it was given.
 */
#include "shell/plugins/resources_plugin.h"

#include "shell/app_handle.h"
#include "shell/plugins/arguments.h"

namespace wendrilo::shell::plugins {

bool ResourcesPlugin::handle(const AppHandle& app, std::string_view command, Invoke& call) {
  if (command != "close") return false;
  auto rid = number_member(arguments(call), "rid");
  // An id over 32 bits is refused rather than cast; otherwise 4294967296 would close id 0.
  if (!rid || *rid > UINT32_MAX || !app.resources().close(static_cast<std::uint32_t>(*rid))) {
    refuse(call, name(), command, "no such resource id");
  } else {
    call.responder.resolve(nullptr);
  }
  return true;
}

}  // namespace wendrilo::shell::plugins
