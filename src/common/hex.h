#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wendrilo::common {

enum class HexLetters { lower, upper };

// The bytes as hexadecimal pairs, in order, joined by the separator.
std::string hex_text(std::span<const std::uint8_t> bytes, HexLetters letters, std::string_view separator = {});

}  // namespace wendrilo::common
