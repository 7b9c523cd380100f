#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace wendrilo::tools {

// The text of each inline script of an HTML page (a script element without a
// src attribute), exactly as it stands between its tags, in document order.
std::vector<std::string_view> inline_scripts(std::string_view html);

// The files of this origin that the page's script and link elements name ("/..." in src or
// href), in document order: what the window fetches before the page can run.
std::vector<std::string> page_references(std::string_view html);

// A CSP hash source: "'sha256-" + base64 of the SHA-256 of the bytes + "'".
std::string sha256_source(std::string_view bytes);

// One complete Brotli stream at the highest quality.
std::expected<std::vector<std::uint8_t>, std::string> brotli_compress(std::string_view bytes);

}  // namespace wendrilo::tools
