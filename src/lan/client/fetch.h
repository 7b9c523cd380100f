#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/json.h"
#include "lan/client/hub_exchange.h"
#include "lan/client/lan_client.h"
#include "lan/client/lan_error.h"

namespace wendrilo::lan::client {

using Headers = std::vector<std::pair<std::string, std::string>>;

// A request of the front end for the paired hub at host and port.
struct FetchRequest {
  std::string host;
  std::uint16_t port = 0;
  std::string method;
  std::string path;
  Headers headers;
  std::optional<std::string> body;
};

// The longest answer body a fetch reads; a longer one is one that cannot be read.
inline constexpr std::size_t kFetchAnswerLimit = std::size_t{64} << 20;

// The caller's headers that may reach a hub ("authorization", "content-type",
// "accept", "x-device-id", in any letter case), in order, as given.
Headers forwarded_headers(const Headers& headers);

// The text of the value's top-level "message" key, when it is a string.
std::optional<std::string> hub_error_message(const common::json& value);

// The request to send for the fetch: its address checked, its pairing looked
// up, the credential opened and the identity headers added. A pairing whose
// credential no longer opens is forgotten: "lan_not_paired" naming the host,
// as for an address that is not paired. Blocking file work.
std::expected<HubRequest, LanError> fetch_hub_request(LanClient& client, const FetchRequest& request);

// Whether the hub's answer says that this till's pairing no longer exists: a
// 401 "device_revoked" or a 503 "lan_hub_pairing_unknown".
bool pairing_gone(const HubResponse& response);

}  // namespace wendrilo::lan::client
