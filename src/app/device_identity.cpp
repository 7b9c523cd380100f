#include "app/device_identity.h"

namespace wendrilo::app {

// The fingerprint is not computed yet; every till answers the fallback.
std::string device_id() { return "wendrilo-desktop"; }

}  // namespace wendrilo::app
