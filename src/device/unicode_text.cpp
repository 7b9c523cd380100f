#include "device/unicode_text.h"

#include <cstdint>
#include <optional>

namespace wendrilo::device {

namespace {

struct CodePoint {
  char32_t value;
  std::size_t length;
};

// The well-formed code point at the front of the text, if there is one.
std::optional<CodePoint> decode_front(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(0);
  if (lead < 0x80) return CodePoint{lead, 1};
  std::size_t length;
  char32_t value;
  char32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return CodePoint{value, length};
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  while (auto front = decode_front(text)) {
    if (!is_white_space(front->value)) break;
    text.remove_prefix(front->length);
  }
  // From the back: white space is at most three bytes long in UTF-8.
  for (bool trimmed = true; trimmed && !text.empty();) {
    trimmed = false;
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
      auto tail = text.substr(text.size() - length);
      auto point = decode_front(tail);
      if (point && point->length == length && is_white_space(point->value)) {
        text.remove_suffix(length);
        trimmed = true;
        break;
      }
    }
  }
  return text;
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    auto front = decode_front(text);
    if (!front) return false;
    text.remove_prefix(front->length);
  }
  return true;
}

}  // namespace wendrilo::device
