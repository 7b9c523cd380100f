#pragma once

#include <optional>
#include <string>

namespace wendrilo::lan::hub {

// The name the hub presents (certificate names, mDNS host, "hubName"): the
// computer's name kept to ASCII letters, digits and "-", at most 48 of them,
// "wendrilo-hub" when none is left. Read afresh at every call.
std::string host_name();

// The rule over the sources as given: the computer's name when it is set and
// valid UTF-8 (then the fallback is not consulted, even when nothing of the
// name is kept), else the fallback under the same test.
std::string host_name_from(const std::optional<std::string>& computer_name, const std::optional<std::string>& fallback);

}  // namespace wendrilo::lan::hub
