/*
 * Decodes standard base64 strictly: the length must be a multiple of 4, only the 64 letters and at
 * most two trailing "=" are allowed, and any other character, white space included, rejects the
 * whole text.
 */
#include "updater/base64.h"

namespace wendrilo::updater {

namespace {

// The position of a character in the standard base64 alphabet, or -1 for any other character.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && text.size() > padding && text[text.size() - 1 - padding] == '=') ++padding;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  // Empty text passes the length check and gives an empty result.
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    const int value = sextet(text[i]);
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    // Each four characters give 24 bits, which are written out as three bytes, high byte first.
    if (++count == 4) {
      bytes.push_back(static_cast<std::uint8_t>(bits >> 16));
      bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
      bytes.push_back(static_cast<std::uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // The bits a padded group leaves over must be zero, so each text has one reading.
  if (padding == 1) {
    // With one "=", three characters leave 18 bits: the bytes are bits 17–10 and 9–2, and the low
    // 2 bits must be zero. For example, "TWE=" passes this check.
    if (bits & 0x3) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(bits >> 10));
    bytes.push_back(static_cast<std::uint8_t>(bits >> 2));
  } else if (padding == 2) {
    // With two "=", two characters leave 12 bits: one byte from bits 11–4, and the low 4 must be
    // zero.
    if (bits & 0xf) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(bits >> 4));
  }
  return bytes;
}

}  // namespace wendrilo::updater
