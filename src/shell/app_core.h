#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "shell/app_handle.h"
#include "shell/desktop.h"
#include "shell/resources.h"

namespace wendrilo::shell {

// What every handle of one application shares.
struct AppCore {
  Config config;
  StateRegistry states;
  InvokeHandler invoke_handler;
  std::mutex plugins_mutex;
  std::vector<std::shared_ptr<Plugin>> plugins;
  Resources resources;
  // Set by a window back end before the setup hook runs; none when headless.
  std::shared_ptr<Desktop> desktop;
};

}  // namespace wendrilo::shell
