#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace wendrilo::updater {

// An http or https address taken apart for a request.
struct Url {
  bool secure = false;
  // Without the brackets of an IPv6 literal.
  std::string host;
  std::uint16_t port = 0;
  // The path and query, "/" at least; a fragment is dropped.
  std::string target;
};

std::expected<Url, std::string> parse_url(std::string_view text);

// The address a redirect's Location names: absolute, or a path on the same origin.
std::expected<Url, std::string> resolve_location(const Url& base, std::string_view location);

// The Host header's value: the host, and the port when it is not the scheme's own.
std::string host_header(const Url& url);

}  // namespace wendrilo::updater
