#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wendrilo::shell {

// The one window the shell opens. Defaults are the shell's; the compiled
// configuration overrides what it needs.
struct WindowConfig {
  std::string label;
  // A path of the embedded front end.
  std::string url = "index.html";
  std::string title = "Wendrilo";
  int width = 800;
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
  bool center = false;
  bool maximized = false;
  // Whether the shell itself takes files dragged onto the window.
  bool drag_drop_enabled = true;
};

// Content-security policy: directive name to its sources, kept in name order
// so the header reads the same on every build.
using SecurityPolicy = std::map<std::string, std::vector<std::string>, std::less<>>;

struct UpdaterConfig {
  // Each with "{{target}}", "{{arch}}" and "{{current_version}}" to fill in.
  std::vector<std::string> endpoints;
  // A minisign public-key file, base64-encoded.
  std::string pubkey;
  std::string windows_install_mode;
};

// What the shell reads from the compiled configuration. Nothing changes it once built.
struct Config {
  // Names the application-data directory.
  std::string identifier;
  std::string product_name;
  std::string version;
  // The front end's development server; release builds serve the embedded files.
  std::string dev_url;
  WindowConfig window;
  // Sent with every HTML page served from the embedded files.
  SecurityPolicy security_policy;
  // For pages served by the development server.
  SecurityPolicy dev_security_policy;
  UpdaterConfig updater;
  // Plugin commands the page may call, as "plugin:<name>|<command>".
  std::set<std::string, std::less<>> allowed_plugin_commands;
  // URL patterns the opener may hand to the system: a prefix, then "*".
  std::vector<std::string> opener_scope;
};

}  // namespace wendrilo::shell
