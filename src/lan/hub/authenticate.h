#pragma once

#include <expected>
#include <string>

#include "lan/hub/credentials.h"
#include "lan/hub/hub_state.h"
#include "lan/hub/refusals.h"

namespace wendrilo::lan::hub {

// Which till sent the request: the proven token's "dev" claim, else the till
// whose pairing credential the request carries; or the refusal that says why
// the hub cannot tell.
std::expected<std::string, const HubRefusal*> authenticate_device(HubState& state,
                                                                  const RequestCredentials& credentials);

}  // namespace wendrilo::lan::hub
