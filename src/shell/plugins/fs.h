#pragma once

#include <memory>

#include "shell/plugin.h"
#include "shell/plugins/picked_paths.h"

namespace wendrilo::shell::plugins {

// Reads and writes files, but only those the user picked in a dialog during
// this run. The work runs on the shared runtime, off the window's thread.
class FsPlugin : public Plugin {
 public:
  explicit FsPlugin(std::shared_ptr<const PickedPaths> picked);
  std::string_view name() const override { return "fs"; }
  bool handle(const AppHandle& app, std::string_view command, Invoke& call) override;

 private:
  std::shared_ptr<const PickedPaths> picked_;
};

}  // namespace wendrilo::shell::plugins
