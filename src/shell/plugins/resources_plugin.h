#pragma once

#include "shell/plugin.h"

namespace wendrilo::shell::plugins {

// The shell's own "resources" commands: closing what a page holds by id.
class ResourcesPlugin : public Plugin {
 public:
  std::string_view name() const override { return "resources"; }
  bool handle(const AppHandle& app, std::string_view command, Invoke& call) override;
};

}  // namespace wendrilo::shell::plugins
