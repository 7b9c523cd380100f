/*
 * Implements AppHandle as a thin view over one shared AppCore, so every copy of a handle reads and
 * writes the same states, config, resources, desktop and plugins. The plugin list is the one
 * member locked here, by plugins_mutex, when adding, collecting page scripts and looking up a
 * plugin. route sends "plugin:<name>|<command>" calls to the named plugin after an allow-list
 * check, sends other calls to the invoke handler, and rejects any call that neither takes.
 */
#include "shell/app_handle.h"

#include <cstdlib>
#include <fmt/format.h>
#include <unistd.h>

#include "common/xdg.h"
#include "shell/app_core.h"
#include "shell/relaunch.h"

namespace wendrilo::shell {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// "plugin:<name>|<command>" split into its two names.
std::optional<std::pair<std::string_view, std::string_view>> plugin_target(std::string_view command) {
  // For example, "plugin:fs|read" gives ("fs", "read"), while "plugin:fs" without a bar gives
  // nullopt and so goes to the invoke handler.
  if (!command.starts_with(kPluginPrefix)) return std::nullopt;
  command.remove_prefix(kPluginPrefix.size());
  auto bar = command.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  return std::pair{command.substr(0, bar), command.substr(bar + 1)};
}

}  // namespace

AppHandle::AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

[[gnu::hot]] StateRegistry& AppHandle::states() const { return core_->states; }

const Config& AppHandle::config() const { return core_->config; }

Resources& AppHandle::resources() const { return core_->resources; }

std::shared_ptr<Desktop> AppHandle::desktop() const { return core_->desktop; }

void AppHandle::attach_desktop(std::shared_ptr<Desktop> desktop) const { core_->desktop = std::move(desktop); }

std::vector<std::string> AppHandle::page_scripts() const {
  std::lock_guard lock(core_->plugins_mutex);
  std::vector<std::string> scripts;
  for (const auto& plugin : core_->plugins) {
    if (auto script = plugin->page_script(); !script.empty()) scripts.emplace_back(script);
  }
  return scripts;
}

void AppHandle::add_plugin(std::unique_ptr<Plugin> plugin) const {
  std::lock_guard lock(core_->plugins_mutex);
  core_->plugins.push_back(std::move(plugin));
}

std::expected<std::filesystem::path, std::string> AppHandle::app_data_dir() const {
  auto base = common::xdg_base_dir("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
  if (!base) return std::unexpected(base.error());
  return *base / core_->config.identifier;
}

std::optional<std::filesystem::path> AppHandle::resource_dir() const {
  auto exe = own_executable();
  if (!exe) return std::nullopt;
  return exe->parent_path();
}

void AppHandle::route(Invoke call) const {
  if (auto target = plugin_target(call.command)) {
    // The allow-list is matched against the whole command text, prefix and both names included.
    if (!core_->config.allowed_plugin_commands.contains(call.command)) {
      call.responder.reject(fmt::format("Command {} not allowed by ACL", call.command));
      return;
    }
    std::shared_ptr<Plugin> plugin;
    {
      std::lock_guard lock(core_->plugins_mutex);
      // The loop does not stop at a match, so with duplicate names the plugin added last is
      // chosen. The copied shared_ptr keeps it alive once the lock is released, so handle runs
      // unlocked.
      for (const auto& candidate : core_->plugins) {
        if (candidate->name() == target->first) plugin = candidate;
      }
    }
    // Plugins read their arguments as values.
    json_args(call.body);
    // A missing plugin or one that declines the call falls through to the "not found" rejection.
    if (plugin && plugin->handle(*this, target->second, call)) return;
  } else if (core_->invoke_handler && core_->invoke_handler(*this, call)) {
    return;
  }
  call.responder.reject(fmt::format("Command {} not found", call.command));
}

}  // namespace wendrilo::shell
