#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/config.h"
#include "shell/plugin.h"
#include "updater/minisign.h"
#include "updater/release.h"

namespace wendrilo::updater {

struct UpdaterSettings {
  // Each with "{{target}}", "{{arch}}" and "{{current_version}}" to fill in; tried in order.
  std::vector<std::string> endpoints;
  // A minisign public-key file, base64-encoded.
  std::string pubkey;
  std::string current_version;
  Platform platform = this_platform();
  // The file an install replaces.
  std::filesystem::path executable;
};

// The settings the compiled configuration gives, replacing the running program.
std::expected<UpdaterSettings, std::string> default_settings(const shell::Config& config);

// The self-updater: "check" asks the endpoints for a newer release, "download"
// fetches it and verifies its signature, "install" puts it in place of the
// program, "download_and_install" does both. Download progress goes to the
// page's channel as Started {contentLength}, Progress {chunkLength}, Finished.
// Network and file work runs on the shared runtime.
class UpdaterPlugin : public shell::Plugin {
 public:
  // Fails, with the reason, when the key or an endpoint is unusable.
  static std::expected<std::unique_ptr<UpdaterPlugin>, std::string> create(UpdaterSettings settings);

  std::string_view name() const override;
  bool handle(const shell::AppHandle& app, std::string_view command, shell::Invoke& call) override;

  // What the plugin's tasks read: the settings, the parsed key and version.
  struct Shared;

 private:
  explicit UpdaterPlugin(std::shared_ptr<const Shared> shared);
  std::shared_ptr<const Shared> shared_;
};

}  // namespace wendrilo::updater
