/*
 * Turns a colon-separated hex key pin into the digits people compare by eye. The first ten bytes
 * are folded big-endian into a 128-bit number, which is reduced modulo 10^24 and written as 24
 * zero-padded digits in groups of four. Every piece must be a two-digit hex byte, and at least ten
 * pieces must be present.
 */
#include "lan/client/pin_digits.h"

#include "common/hex.h"

namespace wendrilo::lan::client {

namespace {

constexpr std::size_t kBytesUsed = 10;
constexpr std::size_t kDigits = 24;
constexpr std::size_t kGroup = 4;

// One colon-separated piece of the pin: exactly one byte.
std::optional<unsigned> hex_byte(std::string_view piece) {
  if (piece.size() != 2) return std::nullopt;
  auto bytes = common::read_hex(piece);
  if (!bytes) return std::nullopt;
  return (*bytes)[0];
}

}  // namespace

std::optional<std::string> pin_digits(std::string_view pin) {
  // Every piece must read, also those past the tenth.
  unsigned __int128 number = 0;
  std::size_t bytes = 0;
  for (std::size_t start = 0;;) {
    const std::size_t colon = pin.find(':', start);
    auto byte = hex_byte(pin.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (!byte) return std::nullopt;
    // Ten bytes are 80 bits, which fit easily in 128 bits. Bytes past the tenth are checked but
    // not folded in.
    if (bytes < kBytesUsed) number = (number << 8) | *byte;
    ++bytes;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (bytes < kBytesUsed) return std::nullopt;

  unsigned __int128 modulus = 1;
  // 10^24 is below 2^80, so the reduction can change the 80-bit number.
  for (std::size_t i = 0; i < kDigits; ++i) modulus *= 10;
  number %= modulus;

  std::string digits(kDigits, '0');
  // Digits are filled from the right over a string of zeros, so leading zeros stay: a number of 37
  // ends in "0037", with every group before it "0000".
  for (std::size_t i = kDigits; i-- > 0 && number != 0; number /= 10) digits[i] = static_cast<char>('0' + number % 10);
  std::string grouped;
  for (std::size_t i = 0; i < kDigits; i += kGroup) {
    if (i != 0) grouped += ' ';
    grouped.append(digits, i, kGroup);
  }
  return grouped;
}

}  // namespace wendrilo::lan::client
