#include "device/unicode_text.h"

#include <optional>

#include "common/utf8.h"

namespace wendrilo::device {

namespace {

// The well-formed code point at the front of the text, if there is one.
std::optional<common::Utf8Sequence> decode_front(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto front = common::utf8_front(text);
  return front.valid ? std::optional(front) : std::nullopt;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  while (auto front = decode_front(text)) {
    if (!is_white_space(front->code_point)) break;
    text.remove_prefix(front->length);
  }
  // From the back: white space is at most three bytes long in UTF-8.
  for (bool trimmed = true; trimmed && !text.empty();) {
    trimmed = false;
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
      auto tail = text.substr(text.size() - length);
      auto point = decode_front(tail);
      if (point && point->length == length && is_white_space(point->code_point)) {
        text.remove_suffix(length);
        trimmed = true;
        break;
      }
    }
  }
  return text;
}

}  // namespace wendrilo::device
