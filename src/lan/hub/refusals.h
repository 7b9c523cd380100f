#pragma once

#include <string_view>

namespace wendrilo::lan::hub {

// A fixed bilingual reason for which the hub turns a till's request down. Tills
// match on the code and show the Arabic text to the cashier.
struct HubRefusal {
  std::string_view code;
  std::string_view ar;
  std::string_view en;
};

extern const HubRefusal kTokenUnproven;
extern const HubRefusal kRequiresIdentity;
extern const HubRefusal kDeviceUnpaired;
extern const HubRefusal kPairingUnknown;
extern const HubRefusal kDeviceMismatch;
extern const HubRefusal kUnavailable;
extern const HubRefusal kBufferFailed;
extern const HubRefusal kOffline;
extern const HubRefusal kCannotBootstrap;
extern const HubRefusal kPairingRefused;
// Outcomes of the configure command; they never become an HTTP answer.
extern const HubRefusal kSettingsUnsaved;
extern const HubRefusal kInterfaceRequired;
extern const HubRefusal kInterfaceInvalid;
extern const HubRefusal kInterfaceUnknown;

}  // namespace wendrilo::lan::hub
