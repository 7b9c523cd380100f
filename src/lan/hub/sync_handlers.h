#pragma once

#include <boost/asio/awaitable.hpp>

#include "lan/hub/answers.h"
#include "lan/hub/hub_request.h"
#include "lan/hub/hub_state.h"

namespace wendrilo::lan::hub {

// Each tries the cloud first and passes its answer back; without one, push
// and pull answer from the relay buffer, the others refuse.
boost::asio::awaitable<HubAnswer> sync_push(HubState& state, const HubRequest& request);
boost::asio::awaitable<HubAnswer> sync_pull(HubState& state, const HubRequest& request);
boost::asio::awaitable<HubAnswer> sync_snapshot(HubState& state, const HubRequest& request);
boost::asio::awaitable<HubAnswer> cloud_proxy(HubState& state, const HubRequest& request);

// The first "since" pair of the query as a signed 64-bit number; anything
// else (missing, empty, a lone sign, a stray character, overflow) reads as 0.
std::int64_t since_of(std::string_view query);

}  // namespace wendrilo::lan::hub
