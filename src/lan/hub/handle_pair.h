#pragma once

#include <string_view>

#include "lan/hub/answers.h"
#include "lan/hub/hub_state.h"

namespace wendrilo::lan::hub {

// POST "/api/lan/pair" with {"code","deviceUid"}: a till that offers the open
// window's code gets a fresh credential, and the hub keeps its SHA-256. Every
// refusal is the same 403; the reason goes to the log only. A pairing that
// could not be saved is not granted.
HubAnswer handle_pair(HubState& state, std::string_view body);

}  // namespace wendrilo::lan::hub
