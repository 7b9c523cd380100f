#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lan/hub/credentials.h"
#include "lan/hub/hub_state.h"

namespace wendrilo::lan::hub {

// The tenant of the request's bearer token when the hub has seen it proven;
// the token becomes its tenant's (and its device's) latest for the flush.
std::optional<std::string> tenant_of_request(HubState& state, const RequestCredentials& credentials);

// Records a token the cloud accepted, in memory and as a fingerprint in the
// buffer; a token without a "ten" claim is never proven.
void prove_token(HubState& state, const std::string& token);

// Drops a token the cloud refused; a newer token of its tenant stays. Answers
// the fingerprint that was removed.
std::optional<std::string> forget_token(HubState& state, const std::string& token);

}  // namespace wendrilo::lan::hub
