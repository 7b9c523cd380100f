#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/config.h"
#include "shell/desktop.h"
#include "shell/invoke.h"
#include "shell/plugin.h"
#include "shell/resources.h"
#include "shell/state_registry.h"

namespace wendrilo::shell {

class AppHandle;

// Takes a command call that is not a plugin's; answers whether it took it.
using InvokeHandler = std::function<bool(const AppHandle& app, Invoke& call)>;
using SetupHook = std::function<void(const AppHandle& app)>;

struct AppCore;

// The application as its code sees it: states, plugins and paths. Cheap to copy;
// every copy refers to the one application.
class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<AppCore> core);

  template <class T>
  bool manage(T value) const {
    return states().manage(std::move(value));
  }
  template <class T>
  std::shared_ptr<T> state() const {
    return states().get<T>();
  }
  // The state without a share in it: it lives as long as the application,
  // which this handle keeps.
  template <class T>
  T* borrowed_state() const {
    return states().borrow<T>();
  }

  void add_plugin(std::unique_ptr<Plugin> plugin) const;
  // The page scripts of the plugins, in the order the plugins were added.
  std::vector<std::string> page_scripts() const;
  const Config& config() const;
  Resources& resources() const;

  // The window back end's desktop services; null without a window.
  std::shared_ptr<Desktop> desktop() const;
  void attach_desktop(std::shared_ptr<Desktop> desktop) const;

  // The per-user data folder joined with the identifier; an error when the
  // environment names no home.
  std::expected<std::filesystem::path, std::string> app_data_dir() const;
  // The directory that holds the program's executable.
  std::optional<std::filesystem::path> resource_dir() const;

  // Sends the call to a plugin, to the invoke handler, or rejects it with the
  // shell's own text.
  void route(Invoke call) const;

 private:
  StateRegistry& states() const;
  std::shared_ptr<AppCore> core_;
};

}  // namespace wendrilo::shell
