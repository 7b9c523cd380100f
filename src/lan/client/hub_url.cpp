#include "lan/client/hub_url.h"

#include <algorithm>

#include <fmt/format.h>

#include "lan/client/ascii_text.h"
#include "lan/client/plain_path.h"

namespace wendrilo::lan::client {

namespace {

constexpr std::uint16_t kHttpsPort = 443;

// Beyond the C0 controls and everything above "~", which are always encoded.
constexpr std::string_view kPathSet = " \"#<>?^`{}";
constexpr std::string_view kSpecialQuerySet = " \"#<>'";

void percent_encode(char c, std::string_view set, std::string& out) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes, not code points: the same for UTF-8 text, which is all a path from the page can be.
  if (byte < 0x20 || byte > 0x7E || set.find(c) != std::string_view::npos) {
    out += fmt::format("%{:02X}", byte);
  } else {
    out += c;
  }
}

// The parser drops every tab and newline, and trims C0 controls and spaces
// from the end of the whole address, which is the end of the path.
std::string cleaned(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  while (!out.empty() && static_cast<unsigned char>(out.back()) <= 0x20) out.pop_back();
  return out;
}

}  // namespace

std::optional<HubUrl> hub_url(std::string_view host, std::uint16_t port, std::string_view path) {
  HubUrl url{ascii_lowered(host), {}};
  if (port != kHttpsPort) url.authority += ":" + std::to_string(port);

  const std::string input = cleaned(path);
  const std::size_t path_end = std::min(input.find_first_of("?#"), input.size());
  const std::string_view own = std::string_view(input).substr(0, path_end);
  // Anything but "/" first would be read as the port or would change the
  // host. A path with dot or empty segments or a backslash is not resolved
  // into another one here: it is not sent at all, as the hub would refuse it.
  if (own.empty()) {
    url.target = "/";
  } else if (!is_plain_path(own)) {
    return std::nullopt;
  } else {
    for (char c : own) percent_encode(c, kPathSet, url.target);
  }
  if (path_end < input.size() && input[path_end] == '?') {
    url.target += '?';
    for (std::size_t at = path_end + 1; at < input.size() && input[at] != '#'; ++at) {
      percent_encode(input[at], kSpecialQuerySet, url.target);
    }
  }
  return url;
}

}  // namespace wendrilo::lan::client
