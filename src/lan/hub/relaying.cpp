/*
 * Relays till requests to the cloud and learns from the answers. cloud_leg sends a request, passes
 * the outcome to learn_from_cloud, and records in the shared reachability flag whether any answer
 * came back. learn_from_cloud proves or forgets the till's token according to the status of sync
 * paths, unpairs a revoked device under the pairings lock, and proves access tokens found in
 * sign-in replies. relay_cloud_reply shapes a cloud answer into the hub's own answer.
 */
#include "lan/hub/relaying.h"

#include <algorithm>
#include <array>

#include "lan/hub/credentials.h"
#include "lan/hub/token_proving.h"
#include "lan/hub/token_store.h"

namespace wendrilo::lan::hub {

namespace {

constexpr std::array<std::string_view, 3> kSyncPaths = {"/api/sync/push", "/api/sync/pull", "/api/sync/snapshot"};
constexpr std::array<std::string_view, 10> kAuthPaths = {
    "/api/auth/login",         "/api/auth/register",          "/api/auth/refresh",    "/api/auth/otp/verify",
    "/api/staff-auth/login",   "/api/staff-auth/login/owner", "/api/tenants/select",  "/api/auth/second-factor",
    "/api/auth/email/verify",  "/api/auth/social"};
// This limits how deep find_access_token searches the parsed sign-in reply for an access token.
constexpr unsigned kAccessTokenDepth = 4;

bool success(unsigned status) { return status >= 200 && status <= 299; }

// Returns true only for a JSON object whose "message" string is exactly "device_revoked"; an
// unparsable body counts as not revoked.
bool names_revoked_device(const std::string& body) {
  auto parsed = common::parse_json(body);
  if (!parsed || !parsed->is_object()) return false;
  const auto message = parsed->find("message");
  return message != parsed->end() && message->is_string() && message->get_ref<const std::string&>() == "device_revoked";
}

}  // namespace

HubAnswer relay_cloud_reply(CloudReply reply) {
  HubAnswer answer;
  // A status outside 100 to 999 cannot be passed on, so it becomes 502; for example, a status of 0
  // is relayed as 502.
  answer.status = reply.status >= 100 && reply.status <= 999 ? reply.status : 502;
  if (reply.content_type) answer.headers.emplace_back("Content-Type", std::move(*reply.content_type));
  answer.headers.emplace_back("X-Wendrilo-Relay", "cloud");
  answer.body = std::move(reply.body);
  return answer;
}

void set_cloud_reachable(HubState& state, bool reachable) {
  std::lock_guard held(state.reachable.lock);
  state.reachable.value = reachable;
}

bool cloud_reachable(HubState& state) {
  std::lock_guard held(state.reachable.lock);
  return state.reachable.value;
}

void learn_from_cloud(HubState& state, std::string_view path, const std::optional<std::string>& token,
                      const std::optional<CloudReply>& reply) {
  if (!reply) return;
  // The query string is cut off, so "/api/sync/pull?since=5" still matches its sync path.
  const std::string_view p = path.substr(0, path.find('?'));
  const bool sync = std::ranges::find(kSyncPaths, p) != kSyncPaths.end();
  if (token) {
    if (sync && success(reply->status)) prove_token(state, *token);
    // Only a 401 on a sync path forgets the token; a 401 on any other path leaves the token
    // proven.
    if (sync && reply->status == 401) forget_token(state, *token);
    if (reply->status == 401 && names_revoked_device(reply->body)) {
      // The device is taken from the token alone, with no separate device value passed.
      if (auto device = device_id_of(token, std::nullopt)) {
        std::lock_guard held(state.pairings.lock);
        revoke_device(state.pairings.value, *device);
      }
    }
  }
  if (std::ranges::find(kAuthPaths, p) != kAuthPaths.end() && success(reply->status)) {
    auto parsed = common::parse_json(reply->body);
    if (!parsed) return;
    if (auto access = find_access_token(*parsed, kAccessTokenDepth)) prove_token(state, *access);
  }
}

boost::asio::awaitable<std::optional<CloudReply>> cloud_leg(HubState& state, CloudRequest request,
                                                            std::string learning_path) {
  const std::optional<std::string> token = request.token;
  std::optional<CloudReply> reply;
  // Without a cloud client the reply stays empty, and the code below then counts the cloud as
  // unreachable.
  if (state.cloud) reply = co_await state.cloud->send(std::move(request));
  learn_from_cloud(state, learning_path, token, reply);
  // Any reply, even an error status, marks the cloud reachable; only the absence of a reply marks
  // it unreachable.
  set_cloud_reachable(state, reply.has_value());
  co_return reply;
}

}  // namespace wendrilo::lan::hub
