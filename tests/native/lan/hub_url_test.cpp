/*
 * Checks how hub_url turns a host, port and request path into the authority and target it sends.
 * Targets are normalized and percent-encoded the way the URL standard reads a path. A path with
 * dot segments, empty segments, backslashes or escaped separators is refused rather than resolved,
 * and anything that would change the host or port does not parse.
 */
#include "lan/client/hub_url.h"

#include <gtest/gtest.h>

namespace wendrilo::lan::client {
namespace {

// The cases show the rules at work. An empty path becomes "/". A fragment is dropped with
// everything after it, even "?" or "../". Spaces, quotes and non-ASCII bytes are escaped, while
// "|" and "^" stay as they are. In the query, a single quote is escaped too.
TEST(HubUrl, ThePathIsReadAsTheUrlStandardReadsIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"/", "/"},
      {"/api/sync/pull?since=0", "/api/sync/pull?since=0"},
      {"", "/"},
      {"/a..b/.c", "/a..b/.c"},
      {"/a b", "/a%20b"},
      {"/a\"<>`{}^|", "/a%22%3C%3E%60%7B%7D%5E|"},
      {"/\xC3\xA9", "/%C3%A9"},
      {"/a\x7F\x01" "b", "/a%7F%01b"},
      {"/a?b c'd\"#e", "/a?b%20c%27d%22"},
      {"/a?x?y/../^", "/a?x?y/../^"},
      {"?q", "/?q"},
      {"#f", "/"},
      {"/a#b?c", "/a"},
      {"/a#/../b", "/a"},
      // Tabs and newlines are dropped, trailing controls and spaces trimmed.
      {"/a\t\r\nb", "/ab"},
      {"/a \x01", "/a"},
  };
  for (const auto& [path, target] : cases) {
    auto url = hub_url("hub.local", 7431, path);
    ASSERT_TRUE(url) << path;
    EXPECT_EQ(url->target, target) << path;
  }
}

// A path another server could resolve elsewhere is not sent, whatever its
// spelling, not even resolved into the path it would become.
TEST(HubUrl, APathWithDotOrEmptySegmentsOrABackslashIsNotSent) {
  for (const char* path : {"/a/b/../c", "/a/b/..", "/..", "/a/%2e%2E/b", "/a/.%2E/b", "/a/./b", "/a/%2e", "/a//b",
                           "/a/", "//a", "\\a\\b", "/a\\b", "/a%5cb", "/a%2f..%2fb", "/a%2F%2Fb", "/a%zz", "/a%2",
                           "/a/.\t./b", "/a/.\n/b?x"}) {
    EXPECT_EQ(hub_url("hub.local", 7431, path), std::nullopt) << path;
  }
}

TEST(HubUrl, APathThatWouldChangeTheHostOrPortDoesNotParse) {
  // Each of these would not begin the path after the port: they would join onto the host or port,
  // or start with a space.
  for (const char* path : {"api/sync/pull", "@evil.example/", ":80/x", "5/x", " /x"}) {
    EXPECT_EQ(hub_url("hub.local", 7431, path), std::nullopt) << path;
  }
}

TEST(HubUrl, TheHostIsLowerCasedAndTheHttpsPortLeftOut) {
  // 443 is left out of the authority.
  EXPECT_EQ(hub_url("Hub.LOCAL", 7431, "/")->authority, "hub.local:7431");
  EXPECT_EQ(hub_url("10.0.0.5", 443, "/")->authority, "10.0.0.5");
}

}  // namespace
}  // namespace wendrilo::lan::client
