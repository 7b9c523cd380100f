#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "lan/client/lan_client.h"
#include "lan/client/lan_error.h"
#include "lan/client/pairing_store.h"

namespace wendrilo::lan::client {

// Sends the hub's code over a connection pinned to `fingerprint`, seals the
// credential the hub answers with and stores the pairing, replacing any other
// for the same host and port. Waits on the caller's thread for the network.
std::expected<PairedHub, LanError> pair_with_hub(LanClient& client, const std::string& host, std::uint16_t port,
                                                 const std::string& code, const std::string& device_uid,
                                                 const std::string& fingerprint);

}  // namespace wendrilo::lan::client
