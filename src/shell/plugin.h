#pragma once

#include <string>
#include <string_view>

#include "shell/invoke.h"

namespace wendrilo::shell {

class AppHandle;

// A shell plugin: a named set of commands the page reaches as "plugin:<name>|<command>".
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // Takes the call when the plugin has that command; answers false otherwise.
  virtual bool handle(const AppHandle& app, std::string_view command, Invoke& call) = 0;
  // Script the window runs in every page at document start; empty for none.
  virtual std::string_view page_script() const { return {}; }
};

}  // namespace wendrilo::shell
