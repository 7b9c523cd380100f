#pragma once

#include <string>
#include <vector>

#include "lan/hub/interfaces.h"

namespace wendrilo::lan::hub {

// Every name a till may reach the hub by: the host name with and without
// ".local", localhost, both loopbacks and every adapter address (IPv4 and IPv6,
// link-local kept, no other loopback), sorted byte by byte, each once.
std::vector<std::string> names_list(const std::string& host, const AddressLister& lister);

struct AltName {
  enum class Kind { ip, dns };
  Kind kind;
  std::string value;
};

// An IP-address name for an address text, a DNS name for other ASCII text, and
// "wendrilo-hub" in place of anything else.
std::vector<AltName> subject_alt_names(const std::vector<std::string>& names);

}  // namespace wendrilo::lan::hub
