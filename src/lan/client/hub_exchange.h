#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "lan/client/lan_error.h"

namespace wendrilo::lan::client {

// The one HTTPS request of an exchange with a hub.
struct HubRequest {
  std::optional<std::string> body;
  std::string host;
  std::uint16_t port = 0;
  std::string expected_pin;
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
  std::string hub_name;  // only for the refusals' texts
};

struct HubResponse {
  std::uint16_t status = 0;
  std::optional<std::string> content_type;  // none when absent or not visible ASCII
  std::string body;  // the body decoded as its charset says; empty when it could not be read whole
};

// Opens a TLS connection that takes any findable key and answers that key's
// pin, sending nothing. Every failure is "lan_hub_unreachable" without a name.
boost::asio::awaitable<std::expected<std::string, LanError>> probe_hub(std::string host, std::uint16_t port);

// One request over a new connection pinned to the expected key, to the
// address that "https://" + host + ":" + port + path names. A failure before
// the answer's head is "lan_pin_mismatch" when the hub showed another key,
// otherwise "lan_hub_unreachable", both naming the hub. A body longer than
// `body_limit` bytes is not read: the answer comes with an empty body.
boost::asio::awaitable<std::expected<HubResponse, LanError>> send_to_hub(HubRequest request, std::size_t body_limit);

}  // namespace wendrilo::lan::client
