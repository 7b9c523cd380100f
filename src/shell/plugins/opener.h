#pragma once

#include <memory>

#include "shell/plugin.h"
#include "shell/plugins/picked_paths.h"

namespace wendrilo::shell::plugins {

// Opens links with the system's default handler, within the configured scope.
// Its page script sends new-window link clicks here instead of into the web view.
class OpenerPlugin : public Plugin {
 public:
  explicit OpenerPlugin(std::shared_ptr<const PickedPaths> picked);
  std::string_view name() const override { return "opener"; }
  bool handle(const AppHandle& app, std::string_view command, Invoke& call) override;
  std::string_view page_script() const override;

 private:
  std::shared_ptr<const PickedPaths> picked_;
};

// Whether the URL matches one of the scope's patterns (a prefix followed by
// "*"); the scheme is compared without regard to case.
bool in_scope(std::string_view url, const std::vector<std::string>& scope);

}  // namespace wendrilo::shell::plugins
