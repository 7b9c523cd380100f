/*
 * Checks parse_version against semantic-version ordering and syntax: adjacent pairs in a chain
 * must compare strictly less, and malformed texts must fail to parse.
 */
#include "updater/version.h"

#include <gtest/gtest.h>

namespace wendrilo::updater {
namespace {

TEST(Version, OrdersReleasesAndPreReleases) {
  // Each row is strictly below the next.
  const char* ascending[] = {"0.9.12",     "1.3.9",     "1.4.0-alpha", "1.4.0-alpha.1", "1.4.0-alpha.beta",
                             "1.4.0-beta", "1.4.0-beta.2", "1.4.0-beta.11", "1.4.0-rc.1", "1.4.0",
                             "1.4.1",      "1.10.0",    "10.0.0"};
  // Neighbours suffice for a total order; the chain shows numeric identifiers compare as numbers
  // (2 below 11), rank below alphanumeric ones, and a shorter pre-release list ranks below a
  // longer one sharing its prefix.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto lower = parse_version(ascending[i]);
    auto higher = parse_version(ascending[i + 1]);
    ASSERT_TRUE(lower && higher) << ascending[i] << " " << ascending[i + 1];
    EXPECT_LT(*lower, *higher) << ascending[i] << " < " << ascending[i + 1];
  }
  // Build metadata and a leading "v" do not rank.
  EXPECT_EQ(*parse_version("v1.4.0+build.7"), *parse_version("1.4.0"));
}

TEST(Version, RefusesWhatIsNotAVersion) {
  for (const char* text : {"", "1.4", "1.4.0.0", "01.4.0", "1.4.x", "1.4.0-", "1.4.0-rc..1", "1.4.0-01", "1.4.0+",
                           "-1.4.0", "1.4.0 ", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_version(text)) << text;
  }
}

}  // namespace
}  // namespace wendrilo::updater
