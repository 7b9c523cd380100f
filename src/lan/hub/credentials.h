#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"

namespace wendrilo::lan::hub {

// A request's headers in the order received, names as sent.
using Headers = std::vector<std::pair<std::string, std::string>>;

// What a request says about who sent it.
struct RequestCredentials {
  std::optional<std::string> token;          // the bearer token
  std::optional<std::string> token_device;   // the token's own "dev" claim, when it is a device id
  std::optional<std::string> device;         // the token's "dev" claim, else the x-device-id header
  std::optional<std::string> credential;     // X-Wendrilo-Pairing, trimmed, when not empty
  std::optional<std::string> header_device;  // the x-device-id header alone
  std::optional<std::string> content_type;   // as sent
};

// The first value of the header (name in any letter case); absent when it
// holds a byte other than tab or 0x20-0x7E.
std::optional<std::string_view> header_value(const Headers& headers, std::string_view name);

RequestCredentials request_credentials(const Headers& headers);

// The claims part of a token decoded and parsed; the signature is not checked.
std::optional<common::json> token_claims(std::string_view token);

// The token's "dev" claim when it is a device id, else the trimmed header when
// it is one.
std::optional<std::string> device_id_of(const std::optional<std::string>& token,
                                        std::optional<std::string_view> header);

// The "dev" member of a token's claims when it is a device id.
std::optional<std::string> claimed_device(const common::json& claims);

}  // namespace wendrilo::lan::hub
