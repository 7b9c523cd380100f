#pragma once

#include <array>
#include <string_view>

namespace wendrilo::common {

// The program's own files in the application-data directory. The modules that
// own them take their names from here, and no shop database may take one, nor
// one of their temporary siblings or kept copies ("lan-client.json.tmp",
// "wendrilo-device-pepper.sealed.new", "lan-client.json.bad", ...): a file is
// added here once.
inline constexpr std::string_view kPepperFile = "wendrilo-device-pepper.sealed";
inline constexpr std::string_view kLanClientFile = "lan-client.json";
inline constexpr std::string_view kHubSettingsFile = "lan-hub-settings.json";
inline constexpr std::string_view kHubKeyFile = "lan-hub-key.pem";
inline constexpr std::string_view kHubCertificateFile = "lan-hub-cert.pem";
inline constexpr std::string_view kHubPairingsFile = "lan-hub-pairings.json";
inline constexpr std::string_view kRelayDatabaseFile = "lan-hub.sqlite3";

inline constexpr std::array kOwnDataFiles{kPepperFile,      kLanClientFile,      kHubSettingsFile,  kHubKeyFile,
                                          kHubCertificateFile, kHubPairingsFile, kRelayDatabaseFile};

// Whether the name is one of the program's own files or a sibling of one (its
// name followed by "." and more). Letter case is not significant, as it is not
// to every file system a till runs on.
bool is_own_data_file(std::string_view name);

}  // namespace wendrilo::common
