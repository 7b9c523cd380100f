#include "app/setup.h"

#include "app/commands.h"
#include "app/compiled_config.h"
#include "app/device_identity.h"
#include "common/log.h"
#include "common/private_files.h"
#include "device/credential_sealer.h"
#include "lan/client/lan_client.h"
#include "replica/replica_state.h"
#include "shell/plugins/dialog.h"
#include "shell/plugins/fs.h"
#include "shell/plugins/opener.h"
#include "shell/plugins/process.h"
#include "updater/updater_plugin.h"

namespace wendrilo::app {

namespace {

// Names the build that sets a real key, for whoever reads the line.
constexpr std::string_view kReleaseBuild =
    "Release builds set the key with `cmake -S . -B build-release -G Ninja -DWENDRILO_DEPLOYMENT=production "
    "-DWENDRILO_UPDATER_PUBKEY=<base64 of the minisign public key file>`.";

// The data is the shop's; files and directories made before the program kept
// them private are made so before anything reads or writes them.
void make_files_private(const shell::AppHandle& app) {
  if (auto data_dir = app.app_data_dir()) {
    if (auto made = common::make_private_dir(*data_dir); !made) {
      common::log_line("cannot make " + data_dir->string() + ": " + made.error().message());
    }
    common::make_tree_private(*data_dir);
  }
  device::make_protector_files_private();
}

}  // namespace

void configure(shell::Builder& builder) { configure(builder, replica::ReplicaState::kStatementLimit); }

void configure(shell::Builder& builder, std::chrono::seconds statement_limit) {
  using namespace shell::plugins;
  builder.manage(replica::ReplicaState(statement_limit));
  // Dialogs note what the user picks; file access and the opener reach only that.
  auto picked = std::make_shared<PickedPaths>();
  builder.plugin(std::make_unique<OpenerPlugin>(picked))
      .plugin(std::make_unique<ProcessPlugin>())
      .plugin(std::make_unique<DialogPlugin>(picked))
      .plugin(std::make_unique<FsPlugin>(picked))
      .setup(app_setup)
      .invoke_handler(dispatch_invoke);
}

std::optional<HubBoot> hub_boot(const shell::AppHandle& app, const std::string& device_id) {
  auto data_dir = app.app_data_dir();
  if (!data_dir) {
    common::log_line("LAN hub disabled: no app data directory");
    return std::nullopt;
  }
  return HubBoot{std::move(*data_dir), device_id, app.resource_dir()};
}

bool add_updater(const shell::AppHandle& app) {
  auto settings = updater::default_settings(app.config());
  auto plugin = settings ? updater::UpdaterPlugin::create(std::move(*settings))
                         : std::unexpected(settings.error());
  if (!plugin) {
    common::log_line("auto-update disabled: " + plugin.error() + ". " + std::string(kReleaseBuild));
    return false;
  }
  app.add_plugin(std::move(*plugin));
  return true;
}

void app_setup(const shell::AppHandle& app) {
  make_files_private(app);
  // Added after start, so that an updater that cannot work never stops the till.
  add_updater(app);

  const std::string device = device_id();
  const std::optional<HubBoot> boot = hub_boot(app, device);

  // The hub starts here when its settings say so, before the till's own LAN client.
  lan::hub::HubControl control(boot, std::string(cloud_origin()));
  if (boot) {
    if (const auto settings = lan::hub::read_hub_settings(boot->data_dir); settings.enabled) control.start(settings);
  }
  app.manage(std::move(control));
  app.manage(lan::client::LanClient(boot ? boot->data_dir : std::filesystem::path(),
                                    std::make_unique<device::DeviceCredentialSealer>(device)));
}

shell::Config shell_config() { return compiled_config(); }

}  // namespace wendrilo::app
