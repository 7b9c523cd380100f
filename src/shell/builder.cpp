/*
 * Assembles an application: the constructor creates the shared core and puts the resources plugin
 * first, the chaining setters fill in plugins, the setup hook and the invoke handler, and build
 * hands the core to the App.
 */
#include "shell/builder.h"

#include "shell/app_core.h"
#include "shell/plugins/resources_plugin.h"

namespace wendrilo::shell {

// The shell's own commands come first; the application's plugins follow.
Builder::Builder() : core_(std::make_shared<AppCore>()) {
  core_->plugins.push_back(std::make_unique<plugins::ResourcesPlugin>());
}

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

// Callable only on an rvalue because core_ is moved out and left null, so the builder cannot be
// used again.
App Builder::build(Config config) && {
  core_->config = std::move(config);
  return App{AppHandle(std::move(core_)), std::move(setup_)};
}

}  // namespace wendrilo::shell
