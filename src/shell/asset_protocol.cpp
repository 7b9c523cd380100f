/*
 * Answers requests of the main window from the embedded AssetTable. serve_asset resolves the path
 * with locate, decodes the file through AssetTable::read, and sends non-HTML files with their
 * extension's type and no policy. An HTML page goes through html_response, which builds that
 * response's Content-Security-Policy from the base policy, the table's script hashes and the
 * page's inline hashes. It also draws a fresh nonce and substitutes it for the page's
 * placeholders.
 */
#include "shell/asset_protocol.h"

#include <array>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "common/fatal.h"
#include "shell/security_policy.h"

namespace wendrilo::shell {

namespace {

constexpr std::string_view kIndex = "index.html";

std::string fresh_nonce() {
  std::array<unsigned char, 16> bytes;
  // A failure to get random bytes is fatal. The 16 bytes encode to 24 base64 characters, and
  // EVP_EncodeBlock adds a terminating NUL, hence 25.
  if (RAND_bytes(bytes.data(), bytes.size()) != 1) common::fatal("no random bytes for a page nonce");
  std::array<unsigned char, 25> text{};
  int length = EVP_EncodeBlock(text.data(), bytes.data(), bytes.size());
  return std::string(reinterpret_cast<const char*>(text.data()), length);
}

// The request path without its leading "/" and one trailing "/".
std::string_view relative(std::string_view path) {
  // For example, "/app/" becomes "app", and "/" becomes empty, which locate treats as the index.
  if (path.starts_with('/')) path.remove_prefix(1);
  if (path.ends_with('/')) path.remove_suffix(1);
  return path;
}

// The path itself, as a page, as a folder's index, and last the boot page.
const AssetFile* locate(const AssetTable& assets, std::string_view path) {
  std::string_view name = relative(path);
  if (name.empty()) name = kIndex;
  const std::string base = "/" + std::string(name);
  // For "/about" the candidates are "/about", "/about.html", "/about/index.html", then
  // "/index.html". The last one makes every unknown path serve the boot page, so nullptr comes
  // back only when the table has no "/index.html".
  for (const std::string& candidate : {base, base + ".html", base + "/index.html", "/" + std::string(kIndex)}) {
    if (const AssetFile* file = assets.find(candidate)) return file;
  }
  return nullptr;
}

// Replaces every placeholder; answers whether there was one.
bool replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  bool found = false;
  // The search resumes past the inserted value, so a value that contained the placeholder would
  // not be matched again.
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
    found = true;
  }
  return found;
}

AssetResponse html_response(const AssetTable& assets, const SecurityPolicy& base, const AssetFile& file,
                            std::vector<std::uint8_t> body) {
  // The base policy is copied so that each response's hashes and nonce stay out of the shared one.
  SecurityPolicy policy = base;
  extend_directive(policy, "script-src", assets.script_hashes);
  extend_directive(policy, "script-src", assets.inline_hashes_of(file.path));

  // A nonce goes into a directive only when the page carries its placeholder:
  // a nonce present makes the browser ignore 'unsafe-inline' in that directive.
  std::string page(body.begin(), body.end());
  const std::string nonce = fresh_nonce();
  const std::string source = "'nonce-" + nonce + "'";
  const std::array<std::string_view, 1> sources{source};
  // One nonce serves both directives, and each directive gets it only if its own placeholder was
  // found.
  if (replace_all(page, kStyleNoncePlaceholder, nonce)) extend_directive(policy, "style-src", sources);
  if (replace_all(page, kScriptNoncePlaceholder, nonce)) extend_directive(policy, "script-src", sources);

  return AssetResponse{200, std::string(content_type_for(file.path)), std::vector<std::uint8_t>(page.begin(), page.end()),
                       policy_text(policy)};
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/vnd.microsoft.icon"},
      {".txt", "text/plain"},
  };
  // The dot must come after the last slash. "/v1.2/app" therefore has no extension, and
  // "/a.tar.gz" has ".gz", which is not listed. Matching is case-sensitive, so ".PNG" is plain
  // bytes.
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  std::string_view extension = path.substr(dot);
  for (const auto& [suffix, type] : kTypes) {
    if (suffix == extension) return type;
  }
  return "application/octet-stream";
}

AssetResponse serve_asset(const AssetTable& assets, const SecurityPolicy& policy, std::string_view path) {
  const AssetFile* file = locate(assets, path);
  // This is reached only when the table lacks "/index.html", since locate falls back to it.
  if (!file) return AssetResponse{404, "text/plain", {'n', 'o', 't', ' ', 'f', 'o', 'u', 'n', 'd'}, std::nullopt};
  auto body = assets.read(*file);
  // The table is built into the program; a file that does not decode is a broken build.
  if (!body) common::fatal(body.error());
  // HTML is chosen by the resolved file's path, so "/about" served from "/about.html" still gets a
  // policy and nonces.
  if (file->path.ends_with(".html")) return html_response(assets, policy, *file, std::move(*body));
  return AssetResponse{200, std::string(content_type_for(file->path)), std::move(*body), std::nullopt};
}

}  // namespace wendrilo::shell
