#pragma once

#include <set>
#include <string>

namespace wendrilo::shell {

// What the shell itself reads from the compiled configuration.
struct Config {
  // Names the application-data directory.
  std::string identifier;
  // Plugin commands the page may call, as "plugin:<name>|<command>".
  std::set<std::string, std::less<>> allowed_plugin_commands;
};

}  // namespace wendrilo::shell
