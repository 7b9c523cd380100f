#pragma once

#include <map>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "common/json.h"
#include "lan/hub/hub_state.h"
#include "lan/hub/relay_events.h"

namespace wendrilo::lan::hub {

// Pushes the tenant's buffered events to the cloud in batches of one till's
// events each, in buffered order and in that till's name; answers whether the
// tenant's buffer ended empty. One run per tenant at a time.
boost::asio::awaitable<bool> flush_tenant(HubState& state, std::string tenant);

// Flushes every tenant with buffered events, oldest first, every 20 s (the
// first run at once), until the hub's runtime stops.
boost::asio::awaitable<void> flush_task(std::shared_ptr<HubState> state);

// Event id -> reason of the answer's list under `member` ("rejected" when an
// entry gives no reason).
std::map<std::string, std::string> read_rejections(const common::json& value, std::string_view member);

// Moves the event to the dead letters with the reason, in one transaction.
std::expected<void, std::string> dead_letter(RelayBuffer& buffer, const RelayEvent& event, const std::string& reason);

}  // namespace wendrilo::lan::hub
