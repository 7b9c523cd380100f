#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/json.h"
#include "lan/hub/launch.h"
#include "lan/hub/refusals.h"

namespace wendrilo::lan::hub {

// What the program knows at start-up that a hub needs; absent without an
// application data directory, and then no hub ever starts.
struct HubBoot {
  std::filesystem::path data_dir;
  std::string device_id;
  std::optional<std::filesystem::path> resource_dir;
};

// "lan-hub-settings.json": whether the hub should run, and on which address.
struct HubSettings {
  bool enabled = false;
  std::optional<std::string> bind;
};

// The hub's control plane, one per process: the running hub and why the last
// start failed. Configure calls are serialised by `configuring`, taken before
// `running`.
class HubControl {
 public:
  // `default_cloud_url` serves unless WENDRILO_CLOUD_URL says otherwise.
  HubControl(std::optional<HubBoot> boot, std::string default_cloud_url, ServerLimits limits = {});
  // Stops a hub still running.
  ~HubControl();
  HubControl(HubControl&&) noexcept;

  static constexpr std::uint16_t kPort = 7431;

  // Starts a hub from enabled settings; a failure is kept as the last error.
  void start(const HubSettings& settings);

  // The settings screen's view of the hub, in its field order.
  common::ordered_json settings_view();

  // Validates and saves the settings, then stops the hub and, when enabled,
  // starts it again: {"kind":"applied","view"} or {"kind":"refused",...}.
  common::ordered_json configure(bool enabled, std::optional<std::string> bind);

  // The running hub's full status, or null.
  common::ordered_json status();
  // The pairing window just opened, or null.
  common::ordered_json open_pairing();
  // How many pairings of the device went; 0 while stopped.
  std::size_t revoke_pairing(const std::string& device_uid);

 private:
  struct Core;
  void set_last_error(std::optional<std::string> text);
  std::unique_ptr<Core> core_;
};

// The settings file of the data directory; anything wrong with it reads as
// disabled with no address.
HubSettings read_hub_settings(const std::filesystem::path& data_dir);

// The hub's id for a device: SHA-256 of "wendrilo-lan-hub:" and the device id,
// its first 130 bits as 26 characters of the device-id alphabet.
std::string hub_id_for(const std::string& device_id);

// Exactly four decimal numbers 0-255, no leading zeros, nothing else.
bool is_dotted_ipv4(std::string_view text);

}  // namespace wendrilo::lan::hub
