#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "lan/client/hub_exchange.h"
#include "lan/client/lan_client.h"
#include "lan/client/lan_error.h"
#include "lan/client/pairing_store.h"

namespace wendrilo::lan::client {

// What the page asks to pair with: the hub's address, the code it shows, this
// till's device and the pin of the key it showed at the probe.
struct PairingAttempt {
  std::string host;
  std::uint16_t port = 0;
  std::string code;
  std::string device_uid;
  std::string fingerprint;
};

// The longest pairing answer read; a longer one is one that cannot be read.
inline constexpr std::size_t kPairingAnswerLimit = std::size_t{1} << 20;

// The request that sends the hub's code over a connection pinned to the
// attempt's fingerprint; "lan_host_invalid" when the address or the
// fingerprint cannot be one.
std::expected<HubRequest, LanError> pairing_request(const PairingAttempt& attempt);

// Reads the hub's answer to the pairing request, seals the credential it
// grants and stores the pairing, replacing any other for the same host and
// port. Blocking file work: it does not belong on the LAN runtime.
std::expected<PairedHub, LanError> store_pairing(LanClient& client, const PairingAttempt& attempt,
                                                 std::expected<HubResponse, LanError> answer);

}  // namespace wendrilo::lan::client
