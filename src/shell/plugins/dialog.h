#pragma once

#include <memory>

#include "shell/plugin.h"
#include "shell/plugins/picked_paths.h"

namespace wendrilo::shell::plugins {

// Native open, save and message dialogs. Every path the user picks is noted,
// which is what lets file access reach it.
class DialogPlugin : public Plugin {
 public:
  explicit DialogPlugin(std::shared_ptr<PickedPaths> picked);
  std::string_view name() const override { return "dialog"; }
  bool handle(const AppHandle& app, std::string_view command, Invoke& call) override;

 private:
  std::shared_ptr<PickedPaths> picked_;
};

}  // namespace wendrilo::shell::plugins
