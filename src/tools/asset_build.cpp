/*
 * Build-time helpers for the embedded front end: find a page's inline scripts and the
 * root-relative files it names, turn bytes into a CSP SHA-256 hash source, and compress assets
 * with Brotli. The HTML scanning is plain text search, not parsing: tag and attribute names match
 * without regard to case, and attribute values must be quoted. The results are views into the HTML
 * that is passed in, so that text must outlive them.
 */
#include "tools/asset_build.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace wendrilo::tools {

namespace {

// Case-insensitive search, as HTML tag names are.
std::size_t find_tag(std::string_view html, std::string_view tag, std::size_t from) {
  // Only the HTML side is lower-cased, so `tag` must already be lower case. `from` must not be
  // past the end.
  auto it = std::search(html.begin() + from, html.end(), tag.begin(), tag.end(),
                        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  return it == html.end() ? std::string_view::npos : static_cast<std::size_t>(it - html.begin());
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A "src" attribute name: after a blank, and followed by its "=".
bool has_src_attribute(std::string_view attributes) {
  for (auto at = find_tag(attributes, "src", 0); at != std::string_view::npos; at = find_tag(attributes, "src", at + 3)) {
    // A match preceded by another character, such as "data-src", belongs to another name and is
    // skipped.
    if (at == 0 || !is_space(attributes[at - 1])) continue;
    std::size_t end = at + 3;
    while (end < attributes.size() && is_space(attributes[end])) ++end;
    if (end < attributes.size() && attributes[end] == '=') return true;
  }
  return false;
}

// The value of a quoted attribute among a tag's attributes, or empty.
std::string_view attribute(std::string_view attributes, std::string_view name) {
  for (auto at = find_tag(attributes, name, 0); at != std::string_view::npos; at = find_tag(attributes, name, at + 1)) {
    std::size_t end = at + name.size();
    // The name must be followed directly by "=" and a quote; `name = "x"` or an unquoted value
    // does not count.
    if (at == 0 || !is_space(attributes[at - 1]) || end + 1 >= attributes.size() || attributes[end] != '=') continue;
    const char quote = attributes[end + 1];
    if (quote != '"' && quote != '\'') continue;
    std::size_t close = attributes.find(quote, end + 2);
    // An unclosed quote stops the search and gives empty.
    if (close == std::string_view::npos) return {};
    return attributes.substr(end + 2, close - end - 2);
  }
  return {};
}

}  // namespace

std::vector<std::string> page_references(std::string_view html) {
  std::vector<std::pair<std::size_t, std::string>> found;
  for (auto [tag, name] : {std::pair<std::string_view, std::string_view>{"<script", "src"}, {"<link", "href"}}) {
    for (auto at = find_tag(html, tag, 0); at != std::string_view::npos; at = find_tag(html, tag, at + tag.size())) {
      std::size_t name_end = at + tag.size();
      // The tag name must be followed by a blank, so "<linked" and a bare "<script>" are passed
      // over.
      if (name_end >= html.size() || !is_space(html[name_end])) continue;
      std::size_t open_end = html.find('>', name_end);
      // With no closing ">" left, the scan of this tag kind stops.
      if (open_end == std::string_view::npos) break;
      std::string_view value = attribute(html.substr(name_end, open_end - name_end), name);
      // Only root-relative paths are kept; "//host/x" is protocol-relative and refers to another
      // origin.
      if (value.starts_with('/') && !value.starts_with("//")) found.emplace_back(at, std::string(value));
    }
  }
  // The two scans are merged by position. For example, a link found at offset 10 and a script at
  // 40 come out link first.
  std::ranges::sort(found);
  std::vector<std::string> paths;
  for (auto& [at, path] : found) paths.push_back(std::move(path));
  return paths;
}

std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  std::size_t at = 0;
  while ((at = find_tag(html, "<script", at)) != std::string_view::npos) {
    // 7 is the length of "<script".
    std::size_t name_end = at + 7;
    // "<scripts" or "<script-x" is another element.
    if (name_end >= html.size() || !(is_space(html[name_end]) || html[name_end] == '>')) {
      at = name_end;
      continue;
    }
    std::size_t open_end = html.find('>', name_end);
    if (open_end == std::string_view::npos) break;
    // A script with no closing tag ends the scan, and nothing after it is returned.
    std::size_t close = find_tag(html, "</script", open_end + 1);
    if (close == std::string_view::npos) break;
    if (!has_src_attribute(html.substr(name_end, open_end - name_end))) {
      scripts.push_back(html.substr(open_end + 1, close - open_end - 1));
    }
    // 8 is the length of "</script", so the next search starts after it.
    at = close + 8;
  }
  return scripts;
}

std::string sha256_source(std::string_view bytes) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest;
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  std::array<unsigned char, 45> text{};
  // A 32-byte digest encodes to 44 base64 characters. The buffer has room for those and the NUL
  // that `EVP_EncodeBlock` writes, and the returned length excludes the NUL.
  int length = EVP_EncodeBlock(text.data(), digest.data(), digest.size());
  return "'sha256-" + std::string(reinterpret_cast<const char*>(text.data()), length) + "'";
}

std::expected<std::vector<std::uint8_t>, std::string> brotli_compress(std::string_view bytes) {
  // The buffer is sized to Brotli's worst-case bound. `size` goes in as its capacity and comes
  // back as the bytes written.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  std::size_t size = out.size();
  // A zero bound is treated as failure.
  if (out.empty() ||
      !BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data())) {
    return std::unexpected(std::string("brotli compression failed"));
  }
  // The buffer shrinks to what was actually written.
  out.resize(size);
  return out;
}

}  // namespace wendrilo::tools
