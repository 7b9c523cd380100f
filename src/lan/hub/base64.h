#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wendrilo::lan::hub {

// Standard base64 with "=" padding (PEM bodies).
std::string encode_base64(std::span<const std::uint8_t> bytes);

// base64url without "=" (pairing credentials).
std::string encode_base64url(std::span<const std::uint8_t> bytes);

// A stored certificate's body: standard alphabet; tab, LF, form feed, CR,
// space and "=" skipped; leftover bits dropped. Any other byte fails with
// "illegal base64 byte 0x.." (lower-case hexadecimal, no leading zeros).
std::expected<std::vector<std::uint8_t>, std::string> decode_stored_base64(std::string_view text);

// A token's claims part: base64url up to the first "="; none for any other
// character; leftover bits dropped.
std::optional<std::vector<std::uint8_t>> decode_base64url(std::string_view text);

}  // namespace wendrilo::lan::hub
