#pragma once

#include "shell/plugin.h"

namespace wendrilo::shell::plugins {

// Ends or restarts the program (the front end restarts after an update).
class ProcessPlugin : public Plugin {
 public:
  std::string_view name() const override { return "process"; }
  bool handle(const AppHandle& app, std::string_view command, Invoke& call) override;
};

}  // namespace wendrilo::shell::plugins
