/*
 * Encodes and decodes base64 in the standard and URL-safe alphabets. Encoding packs three bytes
 * into 24 bits and emits four six-bit letters, padding only for the standard alphabet. Decoding
 * looks each byte up in a table built at compile time and feeds the six-bit values to BitSink,
 * which emits a byte each time eight bits collect. The two decoders differ in what they tolerate.
 */
#include "lan/hub/base64.h"

#include <array>
#include <cstdint>

#include <fmt/format.h>

namespace wendrilo::lan::hub {

namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Each byte's value in the alphabet, -1 for a byte outside it: decoding
// looks a byte up rather than searching the alphabet for it.
constexpr std::array<std::int8_t, 256> values_of(std::string_view alphabet) {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t at = 0; at < alphabet.size(); ++at) {
    values[static_cast<unsigned char>(alphabet[at])] = static_cast<std::int8_t>(at);
  }
  return values;
}

constexpr auto kStandardValues = values_of(kStandard);
constexpr auto kUrlValues = values_of(kUrl);

std::string encode(std::span<const std::uint8_t> bytes, std::string_view alphabet, bool pad) {
  std::string out;
  // ceil(n/3)*4 letters: 4 bytes reserve 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(alphabet[(n >> shift) & 63]);
  }
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    // Two leftover bytes 0x4D 0x61 give n = 0x4D6100, three letters "TWE", and one "=" when
    // padded.
    const std::uint32_t n = (bytes[i] << 16) | (left == 2 ? bytes[i + 1] << 8 : 0);
    out.push_back(alphabet[(n >> 18) & 63]);
    out.push_back(alphabet[(n >> 12) & 63]);
    if (left == 2) out.push_back(alphabet[(n >> 6) & 63]);
    if (pad) out.append(3 - left, '=');
  }
  return out;
}

// Collects six bits at a time and hands out whole bytes.
class BitSink {
 public:
  void add(unsigned sextet) {
    bits_ = (bits_ << 6) | sextet;
    count_ += 6;
    if (count_ >= 8) {
      count_ -= 8;
      bytes_.push_back(static_cast<std::uint8_t>(bits_ >> count_));
      // Keeps only the count_ bits still pending, so bits_ never holds more than 13 bits.
      bits_ &= (1u << count_) - 1;
    }
  }
  // Fewer than eight pending bits are dropped: "TQ" is 12 bits and gives one byte, 0x4D.
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::uint32_t bits_ = 0;
  unsigned count_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::string encode_base64(std::span<const std::uint8_t> bytes) { return encode(bytes, kStandard, true); }

std::string encode_base64url(std::span<const std::uint8_t> bytes) { return encode(bytes, kUrl, false); }

std::expected<std::vector<std::uint8_t>, std::string> decode_stored_base64(std::string_view text) {
  // Whitespace and "=" are skipped wherever they appear, not only at the end, so "=" in the middle
  // is passed over.
  constexpr std::string_view kSkipped = "\t\n\f\r =";
  BitSink sink;
  for (char c : text) {
    if (kSkipped.find(c) != std::string_view::npos) continue;
    const auto value = kStandardValues[static_cast<unsigned char>(c)];
    if (value < 0) {
      // The error names the offending byte in hex.
      return std::unexpected(fmt::format("illegal base64 byte {:#x}", static_cast<unsigned char>(c)));
    }
    sink.add(static_cast<unsigned>(value));
  }
  return sink.take();
}

std::optional<std::vector<std::uint8_t>> decode_base64url(std::string_view text) {
  BitSink sink;
  for (char c : text) {
    // Decoding stops at the first "=", so nothing after it is checked.
    if (c == '=') break;
    const auto value = kUrlValues[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    sink.add(static_cast<unsigned>(value));
  }
  return sink.take();
}

}  // namespace wendrilo::lan::hub
