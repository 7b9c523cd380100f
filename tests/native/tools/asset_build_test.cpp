/*
 * Table tests pin how the asset build reads built HTML: inline_scripts returns the exact text of
 * script elements without a src attribute, page_references lists this origin's absolute paths from
 * script src and link href in document order, and sha256_source turns a digest into a CSP source
 * expression.
 */
#include "tools/asset_build.h"

#include <gtest/gtest.h>

namespace wendrilo::tools {
namespace {

// Tag names match in any case, the body is kept byte for byte with its newlines, an attribute
// merely ending in src does not count, an empty script still yields one empty entry, and lookalike
// elements yield nothing.
TEST(InlineScripts, TakesTheExactTextOfScriptsWithoutSrc) {
  const struct {
    const char* html;
    std::vector<std::string_view> scripts;
  } cases[] = {
      {"<script>a()</script><SCRIPT type=module>\n b() \n</Script>", {"a()", "\n b() \n"}},
      {R"(<script type="module" crossorigin src="/assets/index.js"></script><script>c</script>)", {"c"}},
      {R"(<script data-src="x">d</script><script nonce="__N__">e</script>)", {"d", "e"}},
      {"<scripts>no</scripts><noscript>off</noscript>", {}},
      {"<script></script>", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(inline_scripts(c.html), c.scripts) << c.html;
}

TEST(PageReferences, NamesThisOriginsFilesOfScriptsAndLinksInOrder) {
  const struct {
    const char* html;
    std::vector<std::string> paths;
  } cases[] = {
      {R"(<link rel="preload" href="/assets/f.woff2" as="font"><script type="module" src="/assets/index.js"></script>)",
       {"/assets/f.woff2", "/assets/index.js"}},
      {R"(<script src='/registerSW.js' nonce="n"></script><LINK rel=stylesheet href="/assets/index.css">)",
       {"/registerSW.js", "/assets/index.css"}},
      // Other origins, protocol-relative and relative names, other elements and other attributes are not fetched from here.
      {R"(<link href="https://cdn.test/x.css"><script src="//cdn.test/y.js"></script><link href="z.css">)", {}},
      {R"(<a href="/about">a</a><img src="/i.png"><script data-src="/d.js"></script><linked href="/l.js">)", {}},
      {R"(<script>var s = ' src="/not.js"';</script><script src="/unterminated.js)", {}},
  };
  // The last case shows that src-like text inside a script body and an unterminated attribute
  // value are both ignored.
  for (const auto& c : cases) EXPECT_EQ(page_references(c.html), c.paths) << c.html;
}

TEST(InlineScripts, HashesAreCspSources) {
  // Known SHA-256 of "alert(1)".
  EXPECT_EQ(sha256_source("alert(1)"), "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='");
}

}  // namespace
}  // namespace wendrilo::tools
