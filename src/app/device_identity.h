#pragma once

#include <string>

namespace wendrilo::app {

// The device identity the LAN states start from: the hardware fingerprint when
// it can be computed, else "wendrilo-desktop".
std::string device_id();

}  // namespace wendrilo::app
