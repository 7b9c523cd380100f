/*
 * Decodes UTF-8 one sequence at a time: utf8_front reads the character at the front of a text,
 * is_valid_utf8 walks a whole text with it, and lossy_utf8 copies well-formed runs and writes
 * U+FFFD for each broken subpart.
 */
#include "common/utf8.h"

namespace wendrilo::common {

// s[0] is read without a check, so the caller must pass a text that is not empty.
Utf8Sequence utf8_front(std::string_view s) {
  auto lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t trailing = 0;
  char32_t value = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return {0, 1, false};
  }
  for (std::size_t n = 1; n <= trailing; ++n) {
    // A sequence cut off by the end is one broken subpart: E2 82 as the whole text gives length 2,
    // invalid, so both bytes become one replacement.
    if (n >= s.size()) return {0, n, false};
    auto byte = static_cast<unsigned char>(s[n]);
    if (byte < low || byte > high) return {0, n, false};
    value = (value << 6) | (byte & 0x3F);
    // Only the first trailing byte has a narrowed range; the later ones go back to 80 to BF.
    low = 0x80;
    high = 0xBF;
  }
  return {value, trailing + 1, true};
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    auto front = utf8_front(text);
    if (!front.valid) return false;
    text.remove_prefix(front.length);
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t run = 0;  // start of the well-formed run not yet copied
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Plain ASCII, most of what a shop stores, needs no decoding.
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    // The substring is never empty here because at is below the size.
    Utf8Sequence seq = utf8_front(bytes.substr(at));
    if (!seq.valid) {
      out.append(bytes.substr(run, at - run));
      out.append("\xEF\xBF\xBD");
      run = at + seq.length;
    }
    at += seq.length;
  }
  out.append(bytes.substr(run));
  return out;
}

}  // namespace wendrilo::common
