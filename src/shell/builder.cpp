#include "shell/builder.h"

#include "shell/app_core.h"

namespace wendrilo::shell {

Builder::Builder() : core_(std::make_shared<AppCore>()) {}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  core_->plugins.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  core_->invoke_handler = std::move(handler);
  return *this;
}

App Builder::build(Config config) && {
  core_->config = std::move(config);
  return App{AppHandle(std::move(core_)), std::move(setup_)};
}

}  // namespace wendrilo::shell
