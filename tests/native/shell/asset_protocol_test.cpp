/*
 * Checks how serve_asset answers a path from an AssetTable: which stored file a path resolves to,
 * with unknown paths falling back to /index.html, what content type the response gets, and the
 * security policy built for HTML pages. Fixture lays files out the way the asset build does, as
 * one blob with an entry per file. Most tests share the front_end() fixture. The last test reads
 * entries directly, then shrinks their stored sizes so that read refuses them.
 */
#include "shell/asset_protocol.h"

#include <algorithm>
#include <regex>

#include <gtest/gtest.h>

#include "tools/asset_build.h"

namespace wendrilo::shell {
namespace {

// A small front end stored the way the build does it: compressed, but for the files named in
// `unpacked`, which are kept as they are.
class Fixture {
 public:
  explicit Fixture(std::vector<std::pair<std::string, std::string>> files, std::vector<std::string> unpacked = {}) {
    // Sorting puts the entries in path order, so in the table test entries_[2] is /c.js.
    std::ranges::sort(files);
    for (auto& [path, text] : files) {
      const bool brotli = std::ranges::find(unpacked, path) == unpacked.end();
      auto stored = brotli ? tools::brotli_compress(text).value() : std::vector<std::uint8_t>(text.begin(), text.end());
      paths_.push_back(path);
      // Each offset is the blob's length before that file's bytes are appended, so files sit back
      // to back. For example, after a packed /a.js of n bytes, a kept /b.js starts at n with
      // stored and original sizes both 9.
      entries_.push_back({"", blob_.size(), stored.size(), text.size(), brotli});
      blob_.insert(blob_.end(), stored.begin(), stored.end());
    }
    // Paths are set only after the loop, once paths_ has stopped growing, since a push_back may
    // move the strings it already holds.
    for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].path = paths_[i];
    // The table is built over this object's blob, entries and hash lists. The corruption test
    // relies on this: changing entries() changes what table().read sees.
    table_ = AssetTable{blob_.data(), entries_, script_hashes_, inline_};
  }
  const AssetTable& table() const { return table_; }
  std::vector<AssetFile>& entries() { return entries_; }

 private:
  std::vector<std::string> paths_;
  std::vector<std::uint8_t> blob_;
  std::vector<AssetFile> entries_;
  // Hashes that every HTML page's script-src gets.
  std::vector<std::string_view> script_hashes_{"'sha256-AAA='", "'sha256-BBB='"};
  // Extra hashes for /index.html only: the policy of / ends with 'sha256-III=' and the policy of
  // /about does not.
  std::vector<std::string_view> index_hashes_{"'sha256-III='"};
  std::vector<InlineScriptHashes> inline_{{"/index.html", index_hashes_}};
  AssetTable table_;
};

// Directives come out in this order, joined by "; ".
const SecurityPolicy kPolicy{{"default-src", {"'self'"}},
                             {"script-src", {"'self'"}},
                             {"style-src", {"'self'", "'unsafe-inline'"}}};

std::string text_of(const AssetResponse& response) { return {response.body.begin(), response.body.end()}; }

// The boot page and what it names are kept unpacked, as the build keeps them.
const Fixture& front_end() {
  // Built once on first use and shared by every test that calls it.
  static const Fixture fixture(
      {
          {"/index.html", "<style nonce=\"__WENDRILO_STYLE_NONCE__\"></style>boot"},
          {"/about.html", "about"},
          {"/docs/index.html", "docs"},
          {"/assets/sqlite3-x.wasm", std::string("\0asm", 4)},
          {"/assets/font.woff2", "font"},
          {"/manifest.webmanifest", "{}"},
          {"/icon.svg", "<svg/>"},
          {"/assets/index-x.js", "console.log(1)"},
      },
      {"/index.html", "/assets/index-x.js", "/assets/font.woff2"});
  return fixture;
}

// Unknown paths such as /pos/sales get the boot page, and a path without an extension finds its
// .html file or its index.html. ends_with is used because the boot page starts with a style tag
// whose nonce changes on each serve.
TEST(AssetProtocol, PathsFindTheirFile) {
  const struct {
    const char* path;
    const char* body;
  } cases[] = {
      {"/", "boot"},         {"", "boot"},          {"/pos/sales", "boot"}, {"/pos/display/", "boot"},
      {"/about", "about"},   {"/about/", "about"},  {"/docs", "docs"},      {"/docs/", "docs"},
      {"/about.html", "about"},
  };
  for (const auto& c : cases) {
    auto response = serve_asset(front_end().table(), kPolicy, c.path);
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_TRUE(text_of(response).ends_with(c.body)) << c.path << ": " << text_of(response);
  }
}

TEST(AssetProtocol, ContentTypeFollowsTheExtension) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/assets/sqlite3-x.wasm", "application/wasm"},
      {"/assets/font.woff2", "font/woff2"},
      {"/manifest.webmanifest", "application/manifest+json"},
      {"/icon.svg", "image/svg+xml"},
      {"/assets/index-x.js", "text/javascript"},
      {"/pos/sales", "text/html"},
  };
  for (const auto& c : cases) {
    auto response = serve_asset(front_end().table(), kPolicy, c.path);
    EXPECT_EQ(response.content_type, c.type) << c.path;
    // Only HTML responses carry a policy; /pos/sales counts as HTML because it is served the boot
    // page.
    EXPECT_EQ(response.security_policy.has_value(), std::string_view(c.type) == "text/html") << c.path;
  }
  // Built with an explicit length so the leading NUL byte is part of the expected body.
  EXPECT_EQ(text_of(serve_asset(front_end().table(), kPolicy, "/assets/sqlite3-x.wasm")), std::string("\0asm", 4));
  // The dot in the directory name is not taken as an extension, and a name without one maps to
  // application/octet-stream.
  EXPECT_EQ(content_type_for("/assets.d/LICENSE"), "application/octet-stream");
}

TEST(AssetProtocol, HtmlCarriesThePolicyWithHashesAndAFreshNonce) {
  auto first = serve_asset(front_end().table(), kPolicy, "/");
  auto second = serve_asset(front_end().table(), kPolicy, "/");
  // Shared script hashes come before the page's own. The nonce is 22 base64 characters plus '==',
  // which is the encoding of 16 bytes.
  const std::regex shape(
      "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB=' 'sha256-III='; "
      "style-src 'self' 'unsafe-inline' 'nonce-([A-Za-z0-9+/]{22}==)'");
  std::smatch a, b;
  ASSERT_TRUE(std::regex_match(*first.security_policy, a, shape)) << *first.security_policy;
  ASSERT_TRUE(std::regex_match(*second.security_policy, b, shape)) << *second.security_policy;
  // Each response draws its own nonce.
  EXPECT_NE(a[1].str(), b[1].str());
  // The page carries the same nonce as its header.
  EXPECT_EQ(text_of(first), "<style nonce=\"" + a[1].str() + "\"></style>boot");
}

TEST(AssetProtocol, APageWithoutPlaceholdersGetsNoNonce) {
  // A nonce would switch off 'unsafe-inline' for a page that never asked for one.
  auto response = serve_asset(front_end().table(), kPolicy, "/about");
  EXPECT_EQ(*response.security_policy,
            "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='; style-src 'self' 'unsafe-inline'");
}

// Without /index.html there is no fallback, so an unknown path gives 404 while an existing file is
// still served.
TEST(AssetProtocol, NothingFoundWithoutABootPage) {
  Fixture bare(std::vector<std::pair<std::string, std::string>>{{"/a.js", "1"}});
  EXPECT_EQ(serve_asset(bare.table(), kPolicy, "/b").status, 404);
  EXPECT_EQ(serve_asset(bare.table(), kPolicy, "/a.js").status, 200);
}

TEST(AssetTable, ReadsPackedAndUnpackedFilesAlikeAndRefusesABrokenOne) {
  Fixture fixture({{"/a.js", "packed text"}, {"/b.js", "kept text"}, {"/c.js", "cut text"}}, {"/b.js", "/c.js"});
  // find is dereferenced unchecked; every path read here exists.
  auto read = [&](const char* path) { return fixture.table().read(*fixture.table().find(path)); };
  EXPECT_EQ(read("/a.js").value(), std::vector<std::uint8_t>({'p', 'a', 'c', 'k', 'e', 'd', ' ', 't', 'e', 'x', 't'}));
  EXPECT_EQ(read("/b.js").value(), std::vector<std::uint8_t>({'k', 'e', 'p', 't', ' ', 't', 'e', 'x', 't'}));

  // A kept file whose stored length is not its size would be read past its end or short.
  fixture.entries()[2].stored_size -= 1;
  // The error names the file's path.
  EXPECT_EQ(read("/c.js").error(), "embedded file /c.js is corrupt");
  fixture.entries()[0].stored_size -= 1;
  // A packed file cut by one byte is refused too; only the failure is checked, not its message.
  EXPECT_FALSE(read("/a.js").has_value());
}

}  // namespace
}  // namespace wendrilo::shell
