#pragma once

#include <memory>
#include <typeindex>
#include <vector>

#include "common/fatal.h"
#include "shell/app_core.h"

namespace wendrilo::shell {

// A built application: its handle and the setup hook the back end runs once
// its event loop is ready.
struct App {
  AppHandle handle;
  SetupHook setup;
};

// Collects what the application is made of before it is built.
class Builder {
 public:
  Builder();

  // A type registered twice before the build is a programming error.
  template <class T>
  Builder& manage(T value) {
    if (!core_->states.manage(std::move(value))) {
      common::fatal("state for type '" + type_name(typeid(T)) + "' is already being managed");
    }
    return *this;
  }

  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(InvokeHandler handler);

  App build(Config config) &&;

 private:
  std::shared_ptr<AppCore> core_;
  SetupHook setup_;
};

}  // namespace wendrilo::shell
