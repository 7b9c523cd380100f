/*
 * Builds the production HubSources from the steady clock, the wall clock in whole Unix seconds,
 * and the device's secure random bytes.
 */
#include "lan/hub/hub_sources.h"

#include <algorithm>

#include "device/random.h"

namespace wendrilo::lan::hub {

HubSources system_sources() {
  return HubSources{
      [] { return std::chrono::steady_clock::now(); },
      [] {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        // A clock set before 1970 gives a negative count, which is clamped to 0.
        return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count());
      },
      device::random_bytes,
  };
}

}  // namespace wendrilo::lan::hub
