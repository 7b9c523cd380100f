/*
 * Parses the http and https addresses the updater fetches into a Url of scheme, host, port and
 * request target. It also resolves redirect locations against such a Url and forms a Host header
 * from one.
 */
#include "updater/url.h"

#include <charconv>

#include <fmt/format.h>

namespace wendrilo::updater {

namespace {

std::unexpected<std::string> bad(std::string_view text, std::string_view why) {
  return std::unexpected(fmt::format("\"{}\" is not a usable address: {}", text, why));
}

}  // namespace

std::expected<Url, std::string> parse_url(std::string_view text) {
  Url url;
  std::string_view rest = text;
  if (rest.starts_with("https://")) {
    url.secure = true;
    rest.remove_prefix(8);
  } else if (rest.starts_with("http://")) {
    rest.remove_prefix(7);
  } else {
    return bad(text, "only http and https are fetched");
  }
  // The fragment is dropped first, so a '?' or '/' inside it never counts as the start of the
  // target.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  const std::size_t path_start = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, path_start);
  url.target = path_start == std::string_view::npos ? "/" : std::string(rest.substr(path_start));
  if (url.target.front() == '?') url.target.insert(0, "/");
  if (authority.find('@') != std::string_view::npos) return bad(text, "user names are not taken");

  std::string_view port;
  // A bracketed IPv6 host is kept without its brackets: "[::1]:8443" gives host "::1" and port
  // text "8443", and host_header puts the brackets back.
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return bad(text, "an unclosed IPv6 address");
    url.host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) return bad(text, "text after the IPv6 address");
    if (!after.empty()) port = after.substr(1);
  } else {
    const std::size_t colon = authority.find(':');
    url.host = authority.substr(0, colon);
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (url.host.empty()) return bad(text, "no host");
  // The default port follows the scheme and is replaced only when a port is written. Text that
  // does not fully parse as a number, that overflows, or that is zero is refused.
  url.port = url.secure ? 443 : 80;
  if (!port.empty()) {
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), url.port);
    if (error != std::errc() || end != port.data() + port.size() || url.port == 0) return bad(text, "a bad port");
  }
  return url;
}

std::expected<Url, std::string> resolve_location(const Url& base, std::string_view location) {
  if (location.starts_with("http://") || location.starts_with("https://")) return parse_url(location);
  // Only full http or https addresses and absolute paths are taken; a scheme-relative "//host" or
  // a relative path is refused.
  if (!location.starts_with('/') || location.starts_with("//")) {
    return bad(location, "a redirect must name an absolute address or path");
  }
  // A path keeps the base's scheme, host and port and replaces only the target, without its
  // fragment.
  Url url = base;
  url.target = location.substr(0, location.find('#'));
  return url;
}

std::string host_header(const Url& url) {
  // A host with a colon here is an IPv6 address, so it gets its brackets back. The port is written
  // only when it differs from the scheme's default.
  const std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
  if (url.port == (url.secure ? 443 : 80)) return host;
  return fmt::format("{}:{}", host, url.port);
}

}  // namespace wendrilo::updater
