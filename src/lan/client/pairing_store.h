#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "common/json.h"
#include "lan/client/lan_client.h"

namespace wendrilo::lan::client {

// One pairing as "lan-client.json" holds it; the credential only sealed.
struct Stored {
  std::string host;
  std::uint16_t port = 0;
  std::string fingerprint;  // the hub's key pin, fixed at pairing
  std::string hub_name;
  std::string device_uid;   // the device id this till paired under
  std::string sealed;       // the sealed credential in lower-case hexadecimal
  std::int64_t paired_at = 0;  // seconds since 1970, 0 for a clock before that
};

// A pairing as the front end sees it: no credential, pin digits added.
struct PairedHub {
  std::string host;
  std::uint16_t port = 0;
  std::string fingerprint;
  std::string pin_digits;  // empty when the fingerprint cannot be read
  std::string hub_name;
  std::string device_uid;
  std::int64_t paired_at = 0;
};

// Every stored pairing; a missing or damaged file (one bad entry included)
// reads as none, and is left as it is.
std::vector<Stored> load_pairings(const std::filesystem::path& data_dir);

// Replaces the file with the list; the error is the system's text. A file that
// exists but does not read is first copied to "lan-client.json.bad", so that
// the pairings it holds can still be recovered by hand; when that copy cannot
// be made, nothing is replaced.
std::expected<void, std::string> save_pairings(const std::filesystem::path& data_dir,
                                               const std::vector<Stored>& pairings);

// Removes every pairing with this host (exact bytes) and port, under the file
// lock; answers whether one was removed and the file rewritten without it.
bool forget_pairing(LanClient& client, const std::string& host, std::uint16_t port);

PairedHub paired_hub_view(const Stored& stored);
common::ordered_json paired_hub_json(const PairedHub& hub);

}  // namespace wendrilo::lan::client
