/*
 * Checks hub addresses as a cashier types them and derives the TLS server name. is_valid_hub_host
 * limits the characters and the length, and server_name then sorts a host into an IPv4 literal or
 * a DNS name with checked labels.
 */
#include "lan/client/hub_address.h"

#include <arpa/inet.h>

#include <algorithm>

namespace wendrilo::lan::client {

namespace {

// The DNS limits: 253 bytes per name, 63 per label.
constexpr std::size_t kMaxHostBytes = 253;
constexpr std::size_t kMaxLabelBytes = 63;

bool is_host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool is_dns_name(std::string_view host) {
  // One trailing dot names the root and is allowed.
  if (host.ends_with('.')) host.remove_suffix(1);
  if (host.empty()) return false;
  // Walks labels dot by dot: "a..b" fails on its empty label, while "hub.local." passes once its
  // trailing dot is dropped.
  for (std::size_t at = 0;;) {
    const std::size_t dot = host.find('.', at);
    const std::size_t length = (dot == std::string_view::npos ? host.size() : dot) - at;
    if (length == 0 || length > kMaxLabelBytes) return false;
    if (dot == std::string_view::npos) return true;
    at = dot + 1;
  }
}

}  // namespace

bool is_valid_hub_host(std::string_view host) {
  return !host.empty() && host.size() <= kMaxHostBytes && std::ranges::all_of(host, is_host_char);
}

std::optional<ServerName> server_name(std::string_view host) {
  const std::string text(host);
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) == 1) return ServerName{text, true};
  if (is_dns_name(host)) return ServerName{text, false};
  return std::nullopt;
}

}  // namespace wendrilo::lan::client
