/*
 * Handles the sync endpoints and the general cloud proxy. Push and pull first drain the till's
 * tenant backlog to the cloud and then relay the request. When no cloud answer comes, they fall
 * back to the local buffer: push stores the events and pull delivers buffered ones, both only for
 * proven tokens. Snapshot requests and other API calls go only to the cloud and answer with a
 * refusal when it is unreachable. drained_tenants and the buffer are touched only under the buffer
 * lock.
 */
#include "lan/hub/sync_handlers.h"

#include <charconv>

#include "lan/hub/authenticate.h"
#include "lan/hub/delivery.h"
#include "lan/hub/flush.h"
#include "lan/hub/push_events.h"
#include "lan/hub/relaying.h"
#include "lan/hub/token_proving.h"

namespace wendrilo::lan::hub {

namespace {

namespace asio = boost::asio;

// An empty target is sent to the cloud as "/".
std::string sent_target(const HubRequest& request) { return request.target.empty() ? "/" : request.target; }

CloudRequest till_request(const RequestCredentials& credentials, std::string method, std::string path) {
  CloudRequest request;
  request.method = std::move(method);
  request.path = std::move(path);
  request.token = credentials.token;
  request.device = credentials.device;
  return request;
}

HubAnswer rejected_push(std::string detail) {
  return json_answer(400, common::json{{"message", "sync_events_rejected"}, {"detail", std::move(detail)}});
}

// A tenant in drained_tenants has nothing waiting, so no flush is needed; push_locally removes the
// tenant from the set when it buffers new events.
bool known_drained(HubState& state, const std::string& tenant) {
  std::lock_guard held(state.buffer.lock);
  return state.drained_tenants.contains(tenant);
}

// Whether the request may try the cloud: a proven till's tenant is drained
// first, and while anything of it stays buffered the new traffic waits
// behind it.
asio::awaitable<bool> drained(HubState& state, const RequestCredentials& credentials) {
  auto tenant = tenant_of_request(state, credentials);
  // An unproven token has no tenant backlog to drain, so its request goes straight to the cloud.
  if (!tenant || known_drained(state, *tenant)) co_return true;
  co_return co_await flush_tenant(state, std::move(*tenant));
}

// The request through the cloud leg once the tenant is drained; nothing when it cannot go. A token that the
// cloud accepts here for the first time lets the hub flush what waited for it (after the cloud's return, the
// till's renewed token) at once rather than at the flush's next round.
asio::awaitable<std::optional<CloudReply>> relayed(HubState& state, const RequestCredentials& credentials,
                                                   CloudRequest cloud, std::string learning_path) {
  // This is checked before the cloud leg, because the cloud leg may prove the token.
  const bool proven = tenant_of_request(state, credentials).has_value();
  if (!co_await drained(state, credentials)) co_return std::nullopt;
  auto reply = co_await cloud_leg(state, std::move(cloud), std::move(learning_path));
  // The result of this second drain is ignored; the reply is relayed either way.
  if (reply && !proven) (void)co_await drained(state, credentials);
  co_return reply;
}

HubAnswer push_locally(HubState& state, const HubRequest& request, const RequestCredentials& credentials) {
  auto tenant = tenant_of_request(state, credentials);
  if (!tenant) return refusal_answer(kTokenUnproven);
  auto device = authenticate_device(state, credentials);
  if (!device) return refusal_answer(*device.error());
  auto parsed = common::parse_json(request.body);
  if (!parsed) return rejected_push(parsed.error());
  auto push = parse_push_body(*parsed);
  if (!push) return rejected_push(push.error());
  std::lock_guard held(state.buffer.lock);
  // The tenant is erased before the events are stored, so its next relayed request flushes these
  // events first.
  state.drained_tenants.erase(*tenant);
  auto stored = buffer_events(state.buffer.value, *tenant, *device, *push);
  if (!stored) return refusal_answer_with_detail(kBufferFailed, stored.error());
  return json_answer(200, common::json{{"applied", stored->applied},
                                       {"duplicates", stored->duplicates},
                                       {"latestVersion", 0},
                                       {"relay", "lan"}});
}

HubAnswer pull_locally(HubState& state, const HubRequest& request, const RequestCredentials& credentials) {
  const std::int64_t since = since_of(request.query());
  auto tenant = tenant_of_request(state, credentials);
  if (!tenant) return refusal_answer(kTokenUnproven);
  auto device = authenticate_device(state, credentials);
  if (!device) return refusal_answer(*device.error());
  std::lock_guard held(state.buffer.lock);
  // Delivers up to pull_limit events for this device; if delivery fails, the answer simply carries
  // no events.
  auto delivery = deliver_events(state.buffer.value, *tenant, *device, static_cast<std::int64_t>(state.pull_limit));
  std::vector<RelayEvent> events;
  if (delivery) {
    // The cursor passes withheld events too: their payloads never change, so
    // holding it back would only hand the till the same refusals for ever.
    if (delivery->examined_to > 0) (void)advance_cursor(state.buffer.value, *tenant, *device, delivery->examined_to);
    events = std::move(delivery->events);
  }
  // latestVersion echoes a positive since value and is otherwise 0; a local answer always reports
  // hasMore as false.
  return json_answer(200, common::json{{"events", event_json(events)},
                                       {"latestVersion", since >= 1 ? since : 0},
                                       {"hasMore", false},
                                       {"resyncRequired", false},
                                       {"relay", "lan"}});
}

}  // namespace

// Finds the first "since" pair in the query and parses it as a signed decimal, giving 0 for any
// malformed value. For example, "since=+42" gives 42, "since=-3" gives -3, "since=++1",
// "since=+-1" and "since=5x" give 0, and a bare "since" gives 0.
std::int64_t since_of(std::string_view query) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const auto equals = pair.find('=');
    // Only the first "since" pair counts, even when it is malformed.
    if (pair.substr(0, equals) == "since") {
      if (equals == std::string_view::npos) return 0;
      std::string_view value = pair.substr(equals + 1);
      if (!value.empty() && value.front() == '+') value.remove_prefix(1);
      if (value.empty() || value.front() == '+' || (pair[equals + 1] == '+' && value.front() == '-')) return 0;
      std::int64_t number = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
      return error == std::errc() && end == value.data() + value.size() ? number : 0;
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return 0;
}

asio::awaitable<HubAnswer> sync_push(HubState& state, const HubRequest& request) {
  const auto credentials = request_credentials(request.headers);
  CloudRequest cloud = till_request(credentials, "POST", "/api/sync/push");
  cloud.content_type = credentials.content_type;
  cloud.body = request.body;
  // The fixed sync path is used as the learning path, so this push proves or forgets the token.
  if (auto reply = co_await relayed(state, credentials, std::move(cloud), "/api/sync/push")) {
    co_return relay_cloud_reply(std::move(*reply));
  }
  // With no cloud reply (the cloud is unreachable, there is no cloud client, or the tenant's
  // backlog could not be drained), the push is buffered locally.
  co_return push_locally(state, request, credentials);
}

asio::awaitable<HubAnswer> sync_pull(HubState& state, const HubRequest& request) {
  const auto credentials = request_credentials(request.headers);
  if (auto reply = co_await relayed(state, credentials, till_request(credentials, "GET", sent_target(request)),
                                    "/api/sync/pull")) {
    co_return relay_cloud_reply(std::move(*reply));
  }
  co_return pull_locally(state, request, credentials);
}

asio::awaitable<HubAnswer> sync_snapshot(HubState& state, const HubRequest& request) {
  const auto credentials = request_credentials(request.headers);
  // Snapshots skip draining and have no local fallback.
  auto reply = co_await cloud_leg(state, till_request(credentials, "GET", sent_target(request)), "/api/sync/snapshot");
  co_return reply ? relay_cloud_reply(std::move(*reply)) : refusal_answer(kCannotBootstrap);
}

asio::awaitable<HubAnswer> cloud_proxy(HubState& state, const HubRequest& request) {
  const auto credentials = request_credentials(request.headers);
  CloudRequest cloud = till_request(credentials, request.method, sent_target(request));
  cloud.content_type = credentials.content_type;
  // An empty body is not forwarded.
  if (!request.body.empty()) cloud.body = request.body;
  // The full target is used as the learning path; learn_from_cloud strips the query before
  // matching it.
  auto reply = co_await cloud_leg(state, std::move(cloud), sent_target(request));
  co_return reply ? relay_cloud_reply(std::move(*reply)) : refusal_answer(kOffline);
}

}  // namespace wendrilo::lan::hub
