#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wendrilo::common {

// The sequence at the front of a text that is not empty: a well-formed
// character with its code point, or the maximal subpart of one that breaks off
// (at least one byte), which is not valid.
struct Utf8Sequence {
  char32_t code_point;
  std::size_t length;
  bool valid;
};
Utf8Sequence utf8_front(std::string_view text);

bool is_valid_utf8(std::string_view text);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD, one per
// maximal ill-formed subpart, so that what the page receives is always valid.
std::string lossy_utf8(std::string_view bytes);

}  // namespace wendrilo::common
