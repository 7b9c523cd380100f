#pragma once

#include <cstdint>
#include <optional>

#include "common/json.h"
#include "lan/hub/hub_state.h"
#include "lan/hub/relay_buffer.h"

namespace wendrilo::lan::hub {

// The buffer part of the hub status.
struct BufferStats {
  std::uint64_t pending = 0;
  std::uint64_t dead_lettered = 0;
  std::uint64_t tenants = 0;
  std::uint64_t withheld = 0;
  std::optional<WithheldReason> last_withheld;
};

// Counts read from the file; a count that fails reads as 0 on its own.
BufferStats buffer_stats(RelayBuffer& buffer);
// The same under the state's buffer lock.
BufferStats buffer_stats(HubState& state);

// In field order, for the status command; the route's JSON value sorts its keys.
common::ordered_json buffer_stats_json(const BufferStats& stats);

}  // namespace wendrilo::lan::hub
