#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "lan/hub/answers.h"
#include "lan/hub/cloud_client.h"
#include "lan/hub/hub_state.h"

namespace wendrilo::lan::hub {

// The till's answer from the cloud's: its status (502 outside 100-999), its
// content type and "X-Wendrilo-Relay: cloud", and its body unchanged.
HubAnswer relay_cloud_reply(CloudReply reply);

// Whether the latest cloud exchange of any kind got an answer.
void set_cloud_reachable(HubState& state, bool reachable);
bool cloud_reachable(HubState& state);

// Watches a relayed answer: a sync path's 2xx proves the till's token and its
// 401 forgets it; a 401 "device_revoked" unpairs the token's device; a 2xx of
// a sign-in path proves the access token it carries.
void learn_from_cloud(HubState& state, std::string_view path, const std::optional<std::string>& token,
                      const std::optional<CloudReply>& reply);

// Sends the request, learns from the outcome under `learning_path` and marks
// the cloud reachable or not: what every relaying handler does first.
boost::asio::awaitable<std::optional<CloudReply>> cloud_leg(HubState& state, CloudRequest request,
                                                            std::string learning_path);

}  // namespace wendrilo::lan::hub
