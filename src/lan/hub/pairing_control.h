#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "lan/hub/hub_state.h"

namespace wendrilo::lan::hub {

// What the settings screen shows for a window just opened.
struct PairingOpened {
  std::string code;  // 8 digits
  int expires_in_seconds = 0;
  std::string fingerprint;
  std::string pin_digits;  // empty when the pin cannot be read
  std::string hub_name;
};

// Replaces any window with a new one valid for 300 seconds; none when the
// random source fails (an earlier window then stays as it was).
std::optional<PairingOpened> open_pairing_window(HubState& state);

// The 8-digit code of four random bytes: their big-endian number modulo 10^8.
std::string pairing_code(const std::uint8_t (&random)[4]);

common::ordered_json pairing_opened_json(const PairingOpened& opened);

// Whether a window is open now, as the settings view shows it.
bool pairing_open(HubState& state);

// Removes every pairing of exactly this device id; answers how many went.
std::size_t revoke_pairing(HubState& state, std::string_view device_uid);

}  // namespace wendrilo::lan::hub
