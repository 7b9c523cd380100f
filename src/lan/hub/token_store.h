#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"
#include "lan/hub/relay_buffer.h"

namespace wendrilo::lan::hub {

// The bearer tokens the hub has watched the cloud accept. Only fingerprints
// are kept on disk; the raw tokens that the flush pushes with live in memory.
struct TokenStore {
  std::map<std::string, std::string, std::less<>> proven;            // fingerprint -> tenant
  std::map<std::string, std::string, std::less<>> latest_by_tenant;  // tenant -> raw token
  std::map<std::pair<std::string, std::string>, std::string> latest_by_device;  // (tenant, device) -> raw token
  std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> stored;  // fingerprint -> row last written
};

// SHA-256 of the token's bytes as 64 lower-case hexadecimal digits.
std::string token_fingerprint(std::string_view token);

// The fingerprints and tenants kept in the buffer; a failure logs and gives none.
std::vector<std::pair<std::string, std::string>> reload_proven_tokens(RelayBuffer& buffer);

// A store whose proven map holds the reloaded rows and whose raw maps are empty.
TokenStore token_store_from(std::vector<std::pair<std::string, std::string>> rows);

// The first non-empty string "accessToken" of the object or of its member
// objects (in ascending key order), down to `depth` levels; arrays are not
// searched.
std::optional<std::string> find_access_token(const common::json& value, unsigned depth);

}  // namespace wendrilo::lan::hub
