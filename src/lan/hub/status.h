#pragma once

#include <cstdint>
#include <string>

#include "common/json.h"
#include "lan/hub/answers.h"
#include "lan/hub/buffer_stats.h"
#include "lan/hub/hub_request.h"
#include "lan/hub/hub_state.h"

namespace wendrilo::lan::hub {

inline constexpr std::string_view kServiceType = "_wendrilo._tcp.local.";

// What the hub reports of itself to the tills that hold a proven token and to
// its own settings screen.
struct HubStatus {
  std::uint16_t port = 0;
  std::string cloud_url;
  bool cloud_reachable = false;
  std::string device_uid;
  bool serves_spa = false;
  BufferStats buffer;
  std::string certificate_fingerprint;
  std::string bind;
};

// Read from the state: the reachability flag and the buffer one after the other.
HubStatus hub_status(HubState& state);

// The command's form, in field order.
common::ordered_json status_record(const HubStatus& status);

// GET "/api/lan/status": the full form (keys sorted) for a proven token, else
// only what the hub is and where it listens.
HubAnswer handle_status(HubState& state, const HubRequest& request);

}  // namespace wendrilo::lan::hub
