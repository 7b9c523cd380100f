#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/digest.h"

namespace wendrilo::lan::hub {

// One paired till as "lan-hub-pairings.json" lists it.
struct Record {
  std::string device_uid;
  std::string credential_hash;  // SHA-256 of the credential, 64 lower-case hexadecimal digits
  std::int64_t paired_at = 0;   // Unix seconds
};

// The pairing window the hub's settings screen opened: it admits one pairing
// of a till that offers its code before the deadline, and closes after the
// fifth wrong code.
struct PairingWindow {
  std::optional<std::chrono::steady_clock::time_point> deadline;  // none: closed
  device::Sha256 code_digest{};
  std::uint32_t failures = 0;
};

// Everything of pairing that sits under the hub state's one pairing lock.
struct HubPairings {
  std::vector<Record> records;  // file order, newest pairing last
  std::filesystem::path path;   // saving does nothing without it
  PairingWindow window;
  // The file at `path` existed but did not read: it is kept beside as ".bad"
  // before the first save overwrites it.
  bool damaged_file = false;
  // The records in memory differ from the file since a save failed.
  bool unsaved = false;
};

// The records of "lan-hub-pairings.json" in the data directory; a missing file
// gives none, and so does a file that does not read (marked to be kept).
HubPairings load_hub_pairings(const std::filesystem::path& data_dir);

// Writes the records; a failure logs "LAN hub could not persist its pairings"
// and answers false. The caller holds the pairing lock.
bool persist_pairings(HubPairings& pairings);

// Removes every record of exactly this device id and saves when one went;
// answers how many went, also when the save failed (they stay removed in
// memory and are written by the next save). The caller holds the pairing lock.
std::size_t revoke_device(HubPairings& pairings, std::string_view device_uid);

}  // namespace wendrilo::lan::hub
