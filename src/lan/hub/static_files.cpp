/*
 * Serves the hub's web bundle. serve_static maps a request path to a path below the web root and
 * refuses any path that would leave it. When no regular file matches, it falls back to the root's
 * index.html, then reads the chosen file whole. The answer carries a content type from a fixed
 * extension table and cross-origin isolation headers. Only files under "assets" get a year-long
 * immutable cache.
 */
#include "lan/hub/static_files.h"

#include <array>
#include <fstream>
#include <iterator>
#include <utility>

namespace wendrilo::lan::hub {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kContentTypes = {{
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".html", "text/html; charset=utf-8"},
    {".json", "application/json; charset=utf-8"},
    {".webmanifest", "application/json; charset=utf-8"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".webp", "image/webp"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".wasm", "application/wasm"},
}};

constexpr std::string_view kRelayOnly =
    "هذا المحور يعمل كوسيط مزامنة فقط — لم تُبنَ نسخة الويب المحلية.\n"
    "This hub is relay-only: no local web bundle was built (scripts/build-lan-web).\n";

HubAnswer empty_not_found() { return HubAnswer{404, {}, {}}; }

// The relative path below the root, or none when a component would leave it.
std::optional<fs::path> relative_path(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // A path of nothing but slashes serves the root's index.html.
  if (path.empty()) return fs::path("index.html");
  fs::path relative;
  std::size_t start = 0;
  // The "<=" lets the loop visit the part after the last separator, and setting start to size + 1
  // ends it; for example, "a/b" yields "a" and then "b".
  while (start <= path.size()) {
    // Backslashes also count as separators, so "..\x" is caught as a ".." component.
    const std::size_t end = path.find_first_of("/\\", start);
    const std::string_view part = path.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? path.size() + 1 : end + 1;
    // Empty and "." parts are dropped, so "a//./b" becomes "a/b".
    if (part.empty() || part == ".") continue;
    // A drive prefix ("C:") names another root on the platforms that read one.
    const bool drive = part.size() >= 2 && part[1] == ':' &&
                       ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
    if (part == ".." || drive) return std::nullopt;
    relative /= fs::path(std::string(part));
  }
  return relative;
}

std::optional<std::string> read_whole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // If the open succeeds but the read fails midway, the result is none rather than a partial file.
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool regular_file(const fs::path& file) {
  std::error_code error;
  // Errors count as "not a regular file", which sends the path to the index fallback.
  return fs::is_regular_file(file, error);
}

}  // namespace

std::string_view content_type_for(const fs::path& file) {
  // Extensions are compared case-sensitively, so ".PNG" is served as application/octet-stream.
  const std::string extension = file.extension().string();
  for (const auto& [known, type] : kContentTypes) {
    if (extension == known) return type;
  }
  return "application/octet-stream";
}

HubAnswer serve_static(const std::optional<fs::path>& web_root, std::string_view path) {
  if (!web_root) return HubAnswer{404, {{"content-type", "text/plain; charset=utf-8"}}, std::string(kRelayOnly)};
  auto relative = relative_path(path);
  if (!relative) return empty_not_found();
  fs::path chosen = *web_root / *relative;
  bool immutable = false;
  if (regular_file(chosen)) {
    // Only real files whose first component is "assets" are cached for a year; the index fallback
    // always gets no-cache.
    immutable = *relative->begin() == "assets";
  } else {
    chosen = *web_root / "index.html";
  }
  auto bytes = read_whole(chosen);
  // A missing index.html also ends here, as an empty 404.
  if (!bytes) return empty_not_found();
  return HubAnswer{200,
                   {{"content-type", std::string(content_type_for(chosen))},
                    {"Cross-Origin-Opener-Policy", "same-origin"},
                    {"Cross-Origin-Embedder-Policy", "require-corp"},
                    {"Cross-Origin-Resource-Policy", "same-origin"},
                    {"cache-control", immutable ? "public, max-age=31536000, immutable" : "no-cache"}},
                   std::move(*bytes)};
}

}  // namespace wendrilo::lan::hub
