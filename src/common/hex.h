#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wendrilo::common {

enum class HexLetters { lower, upper };

// The bytes as hexadecimal pairs, in order, joined by the separator.
std::string hex_text(std::span<const std::uint8_t> bytes, HexLetters letters, std::string_view separator = {});

// The bytes of a text of hexadecimal pairs (either letter case), no
// separators; none for an odd length or any other character.
std::optional<std::vector<std::uint8_t>> read_hex(std::string_view text);

}  // namespace wendrilo::common
