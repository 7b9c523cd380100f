/*
 * Checks the UTF-8 helpers. lossy_utf8 replaces ill-formed subparts. utf8_front reads the first
 * character of a string, giving its code point and byte length, or, when invalid, the length of
 * the subpart that breaks off. is_valid_utf8 must agree with the first character's validity in
 * each case.
 */
#include "common/utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace wendrilo::common {
namespace {

TEST(LossyUtf8, ReplacesEachMaximalIllFormedSubpart) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xD8\xA8\xF0\x9F\x98\x80", "\xD8\xA8\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xC0\xAF", r + r},                  // overlong lead
      {"\xE2\x82", r},                      // truncated at the end
      {"\xE2\x82x", r + "x"},               // truncated before ASCII
      {"\xED\xA0\x80", r + r + r},          // surrogate
      {"\xF0\x80\x80", r + r + r},          // overlong four-byte
      {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"\xF0\x9F\x98", r},
      {std::string("\0x", 2), std::string("\0x", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.in), c.out) << c.in;
}

TEST(Utf8Front, DecodesOneCharacterOrTheSubpartThatBreaksOff) {
  // On failure, length is how many bytes to skip. It is 1 for a lead byte whose next byte is not
  // allowed, as in E0 80 80, and 2 for E2 80, a valid prefix that is cut short.
  const struct {
    std::string text;
    char32_t code_point;
    std::size_t length;
    bool valid;
  } cases[] = {
      {"a", U'a', 1, true},
      {"\xD8\xB9", U'\u0639', 2, true},
      {"\xE2\x80\x94x", U'\u2014', 3, true},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
      {"\xC0\x80", 0, 1, false},          // overlong lead
      {"\xE0\x80\x80", 0, 1, false},      // overlong
      {"\xED\xA0\x80", 0, 1, false},      // surrogate
      {"\xF4\x90\x80\x80", 0, 1, false},  // beyond U+10FFFF
      {"\xE2\x80", 0, 2, false},          // cut short
      {"\x80", 0, 1, false},
  };
  for (const auto& c : cases) {
    const auto front = utf8_front(c.text);
    EXPECT_EQ(front.valid, c.valid) << c.text;
    EXPECT_EQ(front.length, c.length) << c.text;
    if (c.valid) EXPECT_EQ(front.code_point, c.code_point) << c.text;
    // Each case string is one character, at most followed by ASCII, so the whole string's validity
    // equals that of its first character.
    EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
  }
}

}  // namespace
}  // namespace wendrilo::common
