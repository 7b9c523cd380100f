/*
 * Decides whether a request path is plain. percent_decoded decodes each %XX escape, with hex
 * digits of either case, and fails on a truncated or non-hex escape. is_plain_path then walks the
 * decoded segments, so an escaped "%2e%2e" is caught as "..".
 */
#include "lan/client/plain_path.h"

#include <optional>
#include <string>

namespace wendrilo::lan::client {

namespace {

std::optional<unsigned> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      out += text[at];
      continue;
    }
    // Fails when fewer than two characters follow the "%": "/a%4" is not plain.
    if (at + 2 >= text.size()) return std::nullopt;
    const auto high = hex_digit(text[at + 1]);
    const auto low = hex_digit(text[at + 2]);
    if (!high || !low) return std::nullopt;
    // A decoded "%2F" becomes a real "/" and splits segments below, so "/a%2F%2E%2E" reads as
    // "/a/.." and is refused.
    out += static_cast<char>(*high * 16 + *low);
    at += 2;
  }
  return out;
}

}  // namespace

bool is_plain_path(std::string_view path) {
  path = path.substr(0, path.find_first_of("?#"));
  if (!path.starts_with('/')) return false;
  const auto decoded = percent_decoded(path);
  if (!decoded || decoded->find('\\') != std::string::npos) return false;
  if (*decoded == "/") return true;
  for (std::size_t start = 1;;) {
    const std::size_t slash = decoded->find('/', start);
    // When no slash is left, slash - start wraps to a huge length, and substr takes the rest of
    // the path.
    const std::string_view segment = std::string_view(*decoded).substr(start, slash - start);
    // An empty segment catches "//" and a trailing slash: "/api/" is not plain.
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

}  // namespace wendrilo::lan::client
