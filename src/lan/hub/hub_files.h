#pragma once

#include <string_view>

namespace wendrilo::lan::hub {

// The hub's files in the application-data directory.
inline constexpr std::string_view kKeyFile = "lan-hub-key.pem";
inline constexpr std::string_view kCertificateFile = "lan-hub-cert.pem";
inline constexpr std::string_view kPairingsFile = "lan-hub-pairings.json";
inline constexpr std::string_view kRelayDatabaseFile = "lan-hub.sqlite3";

}  // namespace wendrilo::lan::hub
