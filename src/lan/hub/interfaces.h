#pragma once

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "common/json.h"

namespace wendrilo::lan::hub {

// One address of one network adapter as the system lists it; the text is the
// standard form (dotted decimal, or compressed IPv6 without a zone).
struct AdapterAddress {
  enum class Family { ipv4, ipv6 };
  std::string adapter;
  Family family = Family::ipv4;
  std::string text;
};

// Lists every address of every adapter, in the system's order; the error is
// the system's text. Tests pass their own adapters.
using AddressLister = std::function<std::expected<std::vector<AdapterAddress>, std::string>()>;

// The machine's adapters through getifaddrs.
std::expected<std::vector<AdapterAddress>, std::string> system_addresses();

struct InterfaceEntry {
  std::string name;
  std::string address;
};

// The IPv4 addresses a hub may serve on: no loopback (127.x) nor link-local
// (169.254.x), in text order, each address once under the adapter listed first.
// A listing that fails gives none.
std::vector<InterfaceEntry> usable_interfaces(const AddressLister& lister = system_addresses);

common::ordered_json interface_json(const InterfaceEntry& entry);

}  // namespace wendrilo::lan::hub
