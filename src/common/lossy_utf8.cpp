#include "common/lossy_utf8.h"

#include <cstddef>

namespace wendrilo::common {

namespace {

struct Sequence {
  std::size_t length;
  bool valid;
};

// The sequence that starts at `at`: a well-formed character, or the maximal
// subpart of one that breaks off (at least one byte).
Sequence next_sequence(std::string_view s, std::size_t at) {
  auto lead = static_cast<unsigned char>(s[at]);
  if (lead < 0x80) return {1, true};
  std::size_t trailing = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return {1, false};
  }
  for (std::size_t n = 1; n <= trailing; ++n) {
    if (at + n >= s.size()) return {n, false};
    auto byte = static_cast<unsigned char>(s[at + n]);
    if (byte < low || byte > high) return {n, false};
    low = 0x80;
    high = 0xBF;
  }
  return {trailing + 1, true};
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t run = 0;  // start of the well-formed run not yet copied
  std::size_t at = 0;
  while (at < bytes.size()) {
    Sequence seq = next_sequence(bytes, at);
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
