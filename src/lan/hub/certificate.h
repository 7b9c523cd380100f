#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "lan/hub/hub_key.h"
#include "lan/hub/names_list.h"

namespace wendrilo::lan::hub {

using Der = std::vector<std::uint8_t>;

// A self-signed certificate for the key: subject CN "Wendrilo LAN hub" then
// O "Wendrilo", valid 2020-01-01 to 2045-01-01, one alternative name per
// entry, ECDSA with SHA-256. The error is OpenSSL's text.
std::expected<Der, std::string> make_certificate(const HubKey& key, const std::vector<AltName>& names);

// "lan-hub-cert.pem": the names and the pin on two comment lines (LF), then the
// certificate's PEM block in CR LF lines.
std::string certificate_file_text(const std::vector<std::string>& names, std::string_view pin, const Der& certificate);

// What a stored file says it was made for: the rest of its first
// "# wendrilo-san: " and "# wendrilo-spki: " lines, trimmed; empty when absent.
struct StoredComments {
  std::string san;
  std::string spki;
};
StoredComments stored_comments(std::string_view file_text);

// The stored file's certificate blocks in file order, without parsing them.
std::expected<std::vector<Der>, std::string> stored_chain(std::string_view file_text);

}  // namespace wendrilo::lan::hub
