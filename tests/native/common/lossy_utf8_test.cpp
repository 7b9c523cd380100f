/*
 * Checks lossy_utf8: each maximal ill-formed subpart becomes one U+FFFD. An overlong lead or a
 * surrogate gives one replacement per byte, and a truncated but valid prefix gives just one. Valid
 * text, including a NUL byte, passes unchanged.
 */
#include "common/lossy_utf8.h"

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

}  // namespace
}  // namespace wendrilo::common
