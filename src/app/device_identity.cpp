/*
 * Names the device by its hardware fingerprint, or else by a fixed fallback.
 */
#include "app/device_identity.h"

#include "device/fingerprint.h"

namespace wendrilo::app {

std::string device_id() { return device::hardware_fingerprint().value_or("wendrilo-desktop"); }

}  // namespace wendrilo::app
