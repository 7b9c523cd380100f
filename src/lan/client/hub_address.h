#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wendrilo::lan::client {

// A hub address as a cashier may type it: 1 to 253 bytes of ASCII letters,
// digits, "-" and ".". IPv6 literals are thus never taken.
bool is_valid_hub_host(std::string_view host);

// How the TLS layer names the server for a valid hub address.
struct ServerName {
  std::string text;
  bool is_ip = false;  // an IPv4 literal, which is never sent as a server name
};

// None when the address is no DNS name or IPv4 literal (an empty label, say).
std::optional<ServerName> server_name(std::string_view host);

}  // namespace wendrilo::lan::client
