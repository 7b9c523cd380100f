/*
 * Reads the machine's adapter addresses through getifaddrs as standard text, narrows them to the
 * IPv4 addresses a hub may serve on, and renders each entry as JSON. system_addresses is the
 * lister usable_interfaces calls by default.
 */
#include "lan/hub/interfaces.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace wendrilo::lan::hub {

std::expected<std::vector<AdapterAddress>, std::string> system_addresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::unexpected(std::string("getifaddrs: ") + std::strerror(errno));
  std::vector<AdapterAddress> addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // Entries without an address are skipped before their family is read.
    if (entry->ifa_addr == nullptr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (entry->ifa_addr->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      // An address inet_ntop cannot format is dropped instead of failing the whole listing.
      if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) == nullptr) continue;
      addresses.push_back({entry->ifa_name, AdapterAddress::Family::ipv4, text});
    } else if (entry->ifa_addr->sa_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
      if (::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text) == nullptr) continue;
      addresses.push_back({entry->ifa_name, AdapterAddress::Family::ipv6, text});
    }
  }
  ::freeifaddrs(list);
  return addresses;
}

std::vector<InterfaceEntry> usable_interfaces(const AddressLister& lister) {
  auto listed = lister();
  // A failed listing yields an empty vector, and its error text is not kept.
  if (!listed) return {};
  std::vector<InterfaceEntry> entries;
  for (const auto& address : *listed) {
    if (address.family != AdapterAddress::Family::ipv4) continue;
    if (address.text.starts_with("127.") || address.text.starts_with("169.254.")) continue;
    entries.push_back({address.adapter, address.text});
  }
  std::ranges::stable_sort(entries, {}, &InterfaceEntry::address);
  const auto repeated = std::ranges::unique(entries, {}, &InterfaceEntry::address);
  entries.erase(repeated.begin(), repeated.end());
  return entries;
}

common::ordered_json interface_json(const InterfaceEntry& entry) {
  common::ordered_json out;
  out["name"] = entry.name;
  out["address"] = entry.address;
  return out;
}

}  // namespace wendrilo::lan::hub
