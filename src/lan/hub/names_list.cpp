#include "lan/hub/names_list.h"

#include <algorithm>
#include <arpa/inet.h>

namespace wendrilo::lan::hub {

namespace {

bool is_ip_address(const std::string& text) {
  unsigned char buffer[16];
  return ::inet_pton(AF_INET, text.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

bool is_ascii(const std::string& text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::vector<std::string> names_list(const std::string& host, const AddressLister& lister) {
  std::vector<std::string> names{host + ".local", host, "localhost", "127.0.0.1", "::1"};
  if (auto listed = lister()) {
    for (const auto& address : *listed) {
      const bool ipv4_loopback = address.family == AdapterAddress::Family::ipv4 && address.text.starts_with("127.");
      const bool ipv6_loopback = address.family == AdapterAddress::Family::ipv6 && address.text == "::1";
      if (ipv4_loopback || ipv6_loopback || std::ranges::find(names, address.text) != names.end()) continue;
      names.push_back(address.text);
    }
  }
  std::ranges::sort(names);
  const auto repeated = std::ranges::unique(names);
  names.erase(repeated.begin(), repeated.end());
  return names;
}

std::vector<AltName> subject_alt_names(const std::vector<std::string>& names) {
  std::vector<AltName> alt;
  alt.reserve(names.size());
  for (const auto& name : names) {
    if (is_ip_address(name)) {
      alt.push_back({AltName::Kind::ip, name});
    } else {
      alt.push_back({AltName::Kind::dns, is_ascii(name) ? name : "wendrilo-hub"});
    }
  }
  return alt;
}

}  // namespace wendrilo::lan::hub
