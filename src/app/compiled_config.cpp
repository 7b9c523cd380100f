/*
 * Assembles the program's fixed shell configuration from build-time constants: window geometry, a
 * release and a development content security policy, the updater's endpoint and key, and the exact
 * set of plugin commands the page may invoke. The cloud origin feeds several places at once: the
 * connect-src of both policies (in its http form and its ws form), the updater endpoint, and
 * cloud_origin(). Changing it therefore changes all of them together. Each helper builds a fresh
 * value every time it is called, and compiled_config calls each of them once.
 */
#include "app/compiled_config.h"

#include <string>

namespace wendrilo::app {

namespace {

// Deployment values, given by the build (see the top CMakeLists.txt).
constexpr std::string_view kCloudOrigin = WENDRILO_CLOUD_ORIGIN;
constexpr std::string_view kUpdaterPubkey = WENDRILO_UPDATER_PUBKEY;

// The origin the page uses to reach the shell over IPC; it is granted in connect-src alongside the
// bare ipc: scheme.
constexpr std::string_view kIpcOrigin = "http://ipc.localhost";
constexpr std::string_view kDevServer = "localhost:5173";
// Granted only in the development policy, over both http and ws.
constexpr std::string_view kDevTools = "localhost:3333";

// The realtime channel's origin beside the API's: wss for https, ws for http.
std::string socket_origin(std::string_view origin) {
  if (origin.starts_with("https://")) return "wss://" + std::string(origin.substr(8));
  if (origin.starts_with("http://")) return "ws://" + std::string(origin.substr(7));
  // Any other scheme comes back unchanged, so connect-src then lists the same origin twice.
  return std::string(origin);
}

// Copies a view into an owned string, so policy entries can be built by concatenation.
std::string s(std::string_view text) { return std::string(text); }

std::vector<std::string> connect_sources() {
  return {"'self'", "ipc:", s(kIpcOrigin), s(kCloudOrigin), socket_origin(kCloudOrigin)};
}

// The policy the packaged build runs under: scripts only from the app's own origin, no plugins or
// form submissions, and inline styles allowed.
shell::SecurityPolicy release_policy() {
  return {
      {"base-uri", {"'self'"}},
      {"connect-src", connect_sources()},
      {"default-src", {"'self'"}},
      {"font-src", {"'self'", "data:"}},
      {"form-action", {"'none'"}},
      {"frame-src", {"'self'"}},
      {"img-src", {"'self'", "data:", "blob:"}},
      {"object-src", {"'none'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"worker-src", {"'self'", "blob:"}},
  };
}

// Used against the dev server. It adds the server to the script, style, image and worker sources,
// allows inline and eval'd scripts, and lets connect-src reach both dev hosts.
shell::SecurityPolicy development_policy() {
  const std::string server = "http://" + s(kDevServer);
  auto connect = connect_sources();
  // Appends four entries after the release connect sources: http and ws for the tools host, then
  // for the server.
  for (auto host : {kDevTools, kDevServer}) {
    connect.push_back("http://" + s(host));
    connect.push_back("ws://" + s(host));
  }
  // Unlike the release policy, this one sets no base-uri, form-action or frame-src.
  return {
      {"connect-src", connect},
      {"default-src", {"'self'"}},
      {"font-src", {"'self'", "data:"}},
      {"img-src", {"'self'", "data:", "blob:", server}},
      {"object-src", {"'none'"}},
      {"script-src", {"'self'", "'unsafe-inline'", "'unsafe-eval'", server}},
      {"style-src", {"'self'", "'unsafe-inline'", server}},
      {"worker-src", {"'self'", "blob:", server}},
  };
}

// Each granted command has a plugin that answers it. Of the shell's own sets
// the page needs only resources' close (it ends a file written in chunks);
// nothing is sent or listened for as an event, so no event command is granted.
std::set<std::string, std::less<>> granted_plugin_commands() {
  // Each plugin is paired with the commands granted on it; their order does not matter, since the
  // result is a set.
  const std::pair<std::string_view, std::vector<std::string_view>> granted[] = {
      {"resources", {"close"}},
      {"dialog", {"open", "save", "message"}},
      {"fs", {"open", "read_file", "write", "write_file"}},
      {"opener", {"open_url", "reveal_item_in_dir"}},
      {"process", {"exit", "restart"}},
      {"updater", {"check", "download", "install", "download_and_install"}},
  };
  // std::less<> makes the comparator transparent, so the set can be searched with a string_view
  // without building a string.
  std::set<std::string, std::less<>> commands;
  for (const auto& [plugin, names] : granted) {
    // Names take the form plugin:<plugin>|<command>, for example plugin:fs|read_file.
    for (auto name : names) commands.insert("plugin:" + s(plugin) + "|" + s(name));
  }
  return commands;
}

}  // namespace

// The view refers to the static constant, so it stays valid for the whole program.
std::string_view cloud_origin() { return kCloudOrigin; }

shell::Config compiled_config() {
  // The updater endpoint's {{target}}, {{arch}} and {{current_version}} are kept as literal text
  // in the URL.
  return shell::Config{
      .identifier = "com.wendrilo.till",
      .product_name = "Wendrilo",
      .version = "1.4.0",
      .dev_url = "http://" + s(kDevServer) + "/",
      .window =
          {
              .label = "main",
              .url = "index.html",
              .title = "ويندريلو — نظام نقاط البيع",
              .width = 1440,
              .height = 900,
              .min_width = 1024,
              .min_height = 680,
              .center = true,
              .maximized = true,
              .drag_drop_enabled = false,
          },
      .security_policy = release_policy(),
      .dev_security_policy = development_policy(),
      .updater =
          {
              .endpoints = {s(kCloudOrigin) + "/api/update/{{target}}/{{arch}}/{{current_version}}"},
              .pubkey = s(kUpdaterPubkey),
              .windows_install_mode = "passive",
          },
      .allowed_plugin_commands = granted_plugin_commands(),
      .opener_scope = {"mailto:*", "tel:*", "http://*", "https://*"},
  };
}

}  // namespace wendrilo::app
