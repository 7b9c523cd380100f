#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wendrilo::lan::client {

// What an HTTP/1.1 request carries of the address "https://" + host + ":" +
// port + path, read by the URL Standard's rules: the Host header's value and
// the request target.
struct HubUrl {
  std::string authority;  // the host in lower case, and the port unless it is 443
  std::string target;     // the path and the query, percent-encoded
};

// None when that address would parse to another host or port (a path that
// does not begin with "/", "?" or "#"), or its path is not plain (see
// plain_path.h). The host must be a valid hub address (see hub_address.h). A
// fragment is not part of the target.
std::optional<HubUrl> hub_url(std::string_view host, std::uint16_t port, std::string_view path);

}  // namespace wendrilo::lan::client
