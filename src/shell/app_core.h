#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "shell/app_handle.h"

namespace wendrilo::shell {

// What every handle of one application shares.
struct AppCore {
  Config config;
  StateRegistry states;
  InvokeHandler invoke_handler;
  std::mutex plugins_mutex;
  std::vector<std::shared_ptr<Plugin>> plugins;
};

}  // namespace wendrilo::shell
