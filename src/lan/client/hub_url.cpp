#include "lan/client/hub_url.h"

#include <vector>

#include <fmt/format.h>

#include "lan/client/ascii_text.h"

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

bool is_single_dot(std::string_view segment) { return segment == "." || equals_ascii_lowered(segment, "%2e"); }

bool is_double_dot(std::string_view segment) {
  const std::string lowered = ascii_lowered(segment);
  return lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e";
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
  std::size_t at = 0;
  if (!input.empty() && (input[0] == '/' || input[0] == '\\')) {
    at = 1;
  } else if (!input.empty() && input[0] != '?' && input[0] != '#') {
    // Anything else would still be read as the port or would change the host.
    return std::nullopt;
  }

  std::vector<std::string> segments;
  std::string segment;
  char end = '\0';
  for (;; ++at) {
    const bool done = at == input.size();
    const char c = done ? '\0' : input[at];
    if (!done && c != '/' && c != '\\' && c != '?' && c != '#') {
      percent_encode(c, kPathSet, segment);
      continue;
    }
    const bool slash = !done && (c == '/' || c == '\\');
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      if (!slash) segments.emplace_back();
    } else if (!is_single_dot(segment)) {
      segments.push_back(segment);
    } else if (!slash) {
      segments.emplace_back();
    }
    segment.clear();
    if (!slash) {
      end = c;
      break;
    }
  }
  for (const auto& kept : segments) url.target += "/" + kept;

  if (end == '?') {
    url.target += '?';
    for (++at; at < input.size() && input[at] != '#'; ++at) percent_encode(input[at], kSpecialQuerySet, url.target);
  }
  return url;
}

}  // namespace wendrilo::lan::client
