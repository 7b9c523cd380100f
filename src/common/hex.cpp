/*
 * Formats bytes as hexadecimal pairs in the chosen letter case, with an optional separator between
 * pairs.
 */
#include "common/hex.h"

namespace wendrilo::common {

std::string hex_text(std::span<const std::uint8_t> bytes, HexLetters letters, std::string_view separator) {
  const char* digits = letters == HexLetters::lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * (2 + separator.size()));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out += separator;
    // The high nibble comes first: 0x3C gives "3c" or "3C".
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace wendrilo::common
