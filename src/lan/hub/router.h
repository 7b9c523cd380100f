#pragma once

#include <boost/asio/awaitable.hpp>

#include "lan/hub/answers.h"
#include "lan/hub/hub_request.h"
#include "lan/hub/hub_state.h"

namespace wendrilo::lan::hub {

// Maps a request to its handler: the five literal API paths (a wrong method
// there is a 405 with "Allow", never passed on), any other "/api/" path to the
// cloud, and every other GET or HEAD to the web bundle. HEAD is answered as
// GET; the server drops the body.
boost::asio::awaitable<HubAnswer> route(HubState& state, const HubRequest& request);

// Whether a request target may be routed at all: it begins with "/", and a
// path under "/api/" is plain (lan/client/plain_path.h), so that no spelling
// of it reaches another path of the cloud. The server refuses the others.
bool routable(std::string_view target);

}  // namespace wendrilo::lan::hub
