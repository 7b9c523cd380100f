#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wendrilo::common {

// Two lower-case hexadecimal digits per byte, no separators.
std::string hex_lower(std::span<const std::uint8_t> bytes);

// The bytes of a text of hexadecimal pairs (either letter case); none for an
// odd length or any other character.
std::optional<std::vector<std::uint8_t>> read_hex(std::string_view text);

}  // namespace wendrilo::common
