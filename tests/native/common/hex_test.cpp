/*
 * Checks hex_text: each byte becomes two digits in the chosen letter case, in input order, with
 * the optional separator only between pairs; no bytes give an empty string.
 */
#include "common/hex.h"

#include <gtest/gtest.h>

#include <vector>

namespace wendrilo::common {
namespace {

TEST(HexText, PairsInOrderInEitherCaseJoinedByTheSeparator) {
  const std::vector<std::uint8_t> bytes{0x00, 0x0F, 0xA5, 0xFF};
  EXPECT_EQ(hex_text(bytes, HexLetters::lower), "000fa5ff");
  EXPECT_EQ(hex_text(bytes, HexLetters::upper), "000FA5FF");
  EXPECT_EQ(hex_text(bytes, HexLetters::lower, ":"), "00:0f:a5:ff");
  EXPECT_EQ(hex_text({}, HexLetters::lower, ":"), "");
}

}  // namespace
}  // namespace wendrilo::common
