/*
 * Pushes each tenant's buffered relay events to the cloud's /api/sync/push. flush_task wakes every
 * 20 seconds, lists the tenants by their oldest event and flushes them one after another through
 * flush_gate. run_flush repeatedly reads the oldest window of events under the buffer lock and
 * takes one till's leading run, with at most 64 attestation tokens. It posts that run with the
 * till's credential and settles the batch by the reply. Accepted events are deleted and refused
 * ones are dead-lettered; a 5xx halves the batch down to single events, which are then isolated,
 * and credential or availability statuses end the run.
 */
#include "lan/hub/flush.h"

#include <algorithm>
#include <chrono>
#include <set>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "common/log.h"
#include "common/utf8.h"
#include "lan/hub/credentials.h"
#include "lan/hub/relay_statements.h"
#include "lan/hub/push_answer.h"
#include "lan/hub/push_events.h"
#include "lan/hub/relaying.h"

namespace wendrilo::lan::hub {

namespace {

namespace asio = boost::asio;

// The batch size each run starts with, and the size restored after any batch settles.
constexpr std::size_t kBatchLimit = 200;
// Only the tenant's oldest 2000 buffered events are considered on each pass.
constexpr std::int64_t kReadWindow = 2000;
constexpr std::size_t kAttestationsPerBatch = 64;
constexpr std::size_t kLoggedAnswer = 400;
constexpr auto kInterval = std::chrono::seconds(20);

// The state of one run_flush call. isolated holds ids of events that drew a 5xx when sent alone,
// waiting holds tills without a usable credential, progress records whether any batch settled
// since isolated was last cleared, and size is the current batch size.
struct Run {
  std::set<std::string, std::less<>> isolated;
  std::set<std::string, std::less<>> waiting;
  bool progress = false;
  std::size_t size = kBatchLimit;

  void made_progress() {
    progress = true;
    size = kBatchLimit;
  }
};

struct Window {
  std::vector<RelayEvent> events;
  std::map<std::string, std::string, std::less<>> attestations;  // session -> token
};

// Expects the caller to hold the buffer lock. Attestations are read only when there are events, so
// an idle tenant costs one query.
std::expected<Window, std::string> read_window(RelayBuffer& buffer, const std::string& tenant) {
  const RelayValue values[] = {tenant, kReadWindow};
  auto events = query_events(buffer,
                             "SELECT local_seq, event_id, tenant_uid, device_uid, table_name, action, row_uid, payload, "
                             "attested_session FROM relay_events WHERE tenant_uid = ?1 ORDER BY local_seq LIMIT ?2",
                             values);
  if (!events) return std::unexpected(events.error());
  Window window{std::move(*events), {}};
  // Nothing buffered, as before most relayed requests: no attestation is needed.
  if (window.events.empty()) return window;
  const RelayValue owner[] = {tenant};
  auto read = run_statement(buffer, "SELECT session_uid, token FROM relay_attestations WHERE tenant_uid = ?1", owner,
                            Caching::cached, [&](sqlite3_stmt* row) -> std::expected<void, std::string> {
                              auto session = text_column(row, 0);
                              auto token = text_column(row, 1);
                              // Rows whose text columns cannot be read are skipped, and a repeated
                              // session keeps its last token.
                              if (session && token) window.attestations.insert_or_assign(*session, *token);
                              return {};
                            });
  if (!read) return std::unexpected(read.error());
  return window;
}

// The leading run of one till's events, at most `size`, ending before an
// event that would bring a 65th attestation.
std::vector<RelayEvent> take_batch(const std::vector<RelayEvent>& events, std::size_t size,
                                   const std::map<std::string, std::string, std::less<>>& attestations,
                                   std::vector<std::string>& tokens) {
  // Each attested session is counted once. A session with no stored token is recorded but takes no
  // token slot. The batch stops at the first event from another till, even if later events are
  // from the same till again.
  std::vector<RelayEvent> batch;
  std::set<std::string, std::less<>> sessions;
  for (const auto& event : events) {
    if (batch.size() == size || event.device_uid != events.front().device_uid) break;
    if (event.attested_session && !sessions.contains(*event.attested_session)) {
      const auto token = attestations.find(*event.attested_session);
      if (token != attestations.end()) {
        // With 64 tokens already taken, the event that would add a 65th ends the batch before it.
        if (tokens.size() == kAttestationsPerBatch) break;
        tokens.push_back(token->second);
      }
      sessions.insert(*event.attested_session);
    }
    batch.push_back(event);
  }
  return batch;
}

// The till's own latest token; else the tenant's, when that names no till.
std::optional<std::string> token_for(HubState& state, const std::string& tenant, const std::string& device) {
  // Takes the token store's own lock, which is separate from the buffer lock that run_flush
  // releases before calling here.
  std::lock_guard held(state.tokens.lock);
  const TokenStore& store = state.tokens.value;
  if (auto own = store.latest_by_device.find({tenant, device}); own != store.latest_by_device.end()) return own->second;
  const auto latest = store.latest_by_tenant.find(tenant);
  // The tenant's latest token is used only when its claims name no till. A token bound to a
  // different till is never lent, and the events wait instead.
  if (latest == store.latest_by_tenant.end() || device_id_of(latest->second, std::nullopt)) return std::nullopt;
  return latest->second;
}

std::string batch_body(const std::vector<RelayEvent>& batch, const std::vector<std::string>& tokens) {
  common::json events = common::json::array();
  for (const auto& event : batch) {
    // A payload that does not parse is sent as an empty object.
    auto payload = common::parse_json(event.payload);
    common::json item{{"eventId", event.event_id},
                      {"tableName", event.table_name},
                      {"action", event.action},
                      {"rowUid", event.row_uid},
                      {"payload", payload ? std::move(*payload) : common::json::object()}};
    if (event.attested_session) item["attestedSession"] = *event.attested_session;
    events.push_back(std::move(item));
  }
  common::json body{{"events", std::move(events)}};
  // The attestations member appears only when some session has a token.
  if (!tokens.empty()) body["attestations"] = tokens;
  return common::dump_json(body);
}

common::json parsed_or_empty(const std::string& body) {
  auto parsed = common::parse_json(body);
  return parsed ? std::move(*parsed) : common::json::object();
}

// The answer as the stop line shows it: compact JSON cut to 400 characters.
std::string logged_answer(const std::string& body) {
  auto parsed = common::parse_json(body);
  // A body that is not JSON is logged as a marker rather than raw bytes.
  if (!parsed) return "<no body>";
  const std::string text = common::dump_json(*parsed);
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Counts characters by UTF-8 lead bytes, skipping 10xxxxxx continuation bytes. When the 401st
    // character starts, the text is cut before it, so 500 ASCII characters log as their first 400
    // and no multi-byte character is split.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == kLoggedAnswer) {
      return text.substr(0, at);
    }
  }
  return text;
}

std::size_t delete_accepted(RelayBuffer& buffer, const std::vector<std::string>& accepted) {
  std::size_t deleted = 0;
  // All deletions run in one transaction. If any statement fails, the result is 0 and
  // prune_attestations is skipped.
  auto done = in_transaction(buffer, [&]() -> std::expected<void, std::string> {
    for (const auto& id : accepted) {
      const RelayValue values[] = {id};
      auto ran = run_statement(buffer, "DELETE FROM relay_events WHERE event_id = ?1", values, Caching::cached);
      if (!ran) return ran;
      // Counts only rows actually removed, so an accepted id no longer in the buffer adds nothing.
      deleted += static_cast<std::size_t>(sqlite3_changes(buffer.handle()));
    }
    return {};
  });
  if (!done) return 0;
  prune_attestations(buffer);
  return deleted;
}

// 2xx: only a push answer settles events, and only those it accounts for:
// what it rejected is dead-lettered, what it accepted goes, the rest stays.
bool accepted_branch(HubState& state, const std::vector<RelayEvent>& batch, const CloudReply& reply) {
  // Returning false ends the run, which keeps the loop from resending a batch it could not clear.
  const auto answer = read_push_answer(reply.body);
  if (!answer) {
    common::log_line(fmt::format("LAN hub flush got {} without a push answer; {} event(s) still buffered: {}",
                                 reply.status, batch.size(), logged_answer(reply.body)));
    return false;
  }
  const BatchAccount account = account_for(batch, *answer);
  std::size_t deleted = 0;
  {
    std::lock_guard held(state.buffer.lock);
    // The dead_letter results are ignored here; a refused event that stays buffered is offered
    // again on a later run.
    for (const auto& [event, reason] : account.refused) {
      common::log_line(fmt::format("LAN hub: the cloud accepted the batch but REFUSED {}/{} — {} {} (row {}): {}",
                                   account.refused.size(), batch.size(), event->table_name, event->action,
                                   event->row_uid, reason));
      (void)dead_letter(state.buffer.value, *event, reason);
    }
    if (!account.accepted.empty()) deleted = delete_accepted(state.buffer.value, account.accepted);
  }
  // Counts a batch as progress when anything was deleted or refused. Otherwise the same batch
  // would come back unchanged.
  if (deleted > 0 || !account.refused.empty()) return true;
  common::log_line("LAN hub could not clear a flushed batch");
  return false;
}

// A refusal that names events: those are dead-lettered; one that names none
// sets the first event aside rather than wedge the rest behind it.
void refused_branch(HubState& state, const std::vector<RelayEvent>& batch, const CloudReply& reply) {
  // A body that does not parse becomes an empty object, so it names no events and falls through to
  // isolating the first event.
  const common::json value = parsed_or_empty(reply.body);
  const auto rejections = read_rejections(value, "rejections");
  std::lock_guard held(state.buffer.lock);
  std::size_t refused = 0;
  // Rejections that name events outside this batch are ignored.
  for (const auto& event : batch) {
    const auto found = rejections.find(event.event_id);
    if (found == rejections.end()) continue;
    common::log_line(fmt::format("LAN hub: the cloud permanently refused {} {} (row {}): {}", event.table_name,
                                 event.action, event.row_uid, found->second));
    // Only successful dead-letters count. If every one fails, the code still falls back to setting
    // the first event aside.
    if (dead_letter(state.buffer.value, event, found->second)) ++refused;
  }
  if (refused > 0) return;
  const auto message = value.is_object() ? value.find("message") : value.end();
  // Uses the body's string message, or else the status number, for example "cloud refused the
  // batch: 400".
  const std::string reason =
      fmt::format("cloud refused the batch: {}", message != value.end() && message->is_string()
                                                     ? message->get<std::string>()
                                                     : std::to_string(reply.status));
  // A batch is never empty: its size is at least 1, and its first event always matches its own
  // till and needs no token slot while none are taken.
  const RelayEvent& first = batch.front();
  common::log_line(fmt::format(
      "LAN hub: the cloud refused a batch of {} with no per-event reason; isolating {} {} (row {}) rather than "
      "wedging the rest: {}",
      batch.size(), first.table_name, first.action, first.row_uid, reason));
  (void)dead_letter(state.buffer.value, first, reason);
}

// Statuses after which nothing of the batch is retried in this run: the
// cloud turned the caller away, or is unavailable as a whole.
bool stops_run(unsigned status) {
  switch (status) {
    case 401: case 402: case 403: case 408: case 429: case 502: case 503: case 504:
      return true;
    default:
      return status < 200 || (status >= 300 && status < 400);
  }
}

// Lets a 4xx other than 400 count as a refusal only when it names an event of this very batch.
bool names_batch_event(const CloudReply& reply, const std::vector<RelayEvent>& batch) {
  const auto rejections = read_rejections(parsed_or_empty(reply.body), "rejections");
  return std::ranges::any_of(batch, [&](const RelayEvent& event) { return rejections.contains(event.event_id); });
}

asio::awaitable<bool> run_flush(HubState& state, const std::string& tenant) {
  Run run;
  while (true) {
    Window window;
    {
      std::lock_guard held(state.buffer.lock);
      auto read = read_window(state.buffer.value, tenant);
      if (!read) {
        common::log_line("LAN hub cannot read its buffer: " + read.error());
        co_return false;
      }
      // Marks the tenant drained only when its buffer is truly empty, before isolated and waiting
      // events are filtered out.
      if (read->events.empty()) state.drained_tenants.insert(tenant);
      window = std::move(*read);
    }
    // Events already isolated, and all events of tills waiting for a credential, are skipped for
    // the rest of this run.
    std::erase_if(window.events, [&](const RelayEvent& event) {
      return run.isolated.contains(event.event_id) || run.waiting.contains(event.device_uid);
    });
    if (window.events.empty()) {
      // Events held back for lack of a credential make the run report false.
      if (!run.waiting.empty()) co_return false;
      if (run.isolated.empty()) co_return true;
      // Once another batch has settled, isolated events get another chance, because they may have
      // failed only behind events that have since gone.
      if (run.progress) {
        run.isolated.clear();
        run.progress = false;
        run.size = kBatchLimit;
        continue;
      }
      common::log_line(fmt::format(
          "LAN hub cannot place {} buffered event(s); the cloud rejects them alone and in company",
          run.isolated.size()));
      co_return false;
    }

    std::vector<std::string> tokens;
    const auto batch = take_batch(window.events, run.size, window.attestations, tokens);
    const std::string& device = batch.front().device_uid;
    // Called without the buffer lock held; only the token store's lock is taken.
    auto token = token_for(state, tenant, device);
    if (!token) {
      common::log_line(fmt::format("LAN hub: {} buffered event(s) of device {} wait for that till's own credential",
                                   batch.size(), device));
      run.waiting.insert(device);
      // The next pass rereads the window with this till filtered out, so other tills' events still
      // flush.
      continue;
    }

    CloudRequest request{"POST", "/api/sync/push", std::move(token), state.hub_id, "application/json", "hub",
                         batch_body(batch, tokens)};
    std::optional<CloudReply> reply;
    // With no cloud client, the reply stays empty, so the cloud is marked unreachable and the run
    // ends.
    if (state.cloud) reply = co_await state.cloud->send(std::move(request));
    set_cloud_reachable(state, reply.has_value());
    if (!reply) co_return false;

    const unsigned status = reply->status;
    if (status >= 200 && status <= 299) {
      if (!accepted_branch(state, batch, *reply)) co_return false;
      run.made_progress();
    } else if (status == 400 || (status > 400 && status < 500 && !stops_run(status) && names_batch_event(*reply, batch))) {
      refused_branch(state, batch, *reply);
      run.made_progress();
    } else if (status < 500 || stops_run(status)) {
      common::log_line(fmt::format("LAN hub flush refused ({}); {} event(s) still buffered: {}", status, batch.size(),
                                   logged_answer(reply->body)));
      co_return false;
    } else if (batch.size() >= 2) {
      run.size = std::max<std::size_t>(run.size / 2, 1);
    } else {
      // A single event that still draws a 5xx is set aside for this run, and full-size batches
      // resume behind it.
      run.isolated.insert(batch.front().event_id);
      run.size = kBatchLimit;
    }
  }
}

std::vector<std::string> tenants_with_events(HubState& state) {
  std::vector<std::string> tenants;
  // Read errors are discarded, so a failed read gives a shorter or empty list and that tick
  // flushes less.
  std::lock_guard held(state.buffer.lock);
  (void)run_statement(state.buffer.value,
                      "SELECT tenant_uid FROM relay_events GROUP BY tenant_uid ORDER BY MIN(local_seq)", {},
                      Caching::cached, [&](sqlite3_stmt* row) -> std::expected<void, std::string> {
                        auto tenant = text_column(row, 0);
                        if (!tenant) return std::unexpected(tenant.error());
                        tenants.push_back(std::move(*tenant));
                        return {};
                      });
  return tenants;
}

}  // namespace

asio::awaitable<bool> flush_tenant(HubState& state, std::string tenant) {
  // Waits until no other flush of this tenant is running. The turn object lives until run_flush
  // finishes, so flushes of one tenant do not overlap.
  co_await state.flush_gate.enter(tenant);
  TenantTurn turn(state.flush_gate, tenant);
  co_return co_await run_flush(state, tenant);
}

asio::awaitable<void> flush_task(std::shared_ptr<HubState> state) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  // Deadlines advance from a fixed start rather than from the end of each pass. If a pass
  // overruns, expires_at lands in the past and the next pass starts at once.
  auto next = std::chrono::steady_clock::now();
  while (true) {
    for (const auto& tenant : tenants_with_events(*state)) co_await flush_tenant(*state, tenant);
    next += kInterval;
    timer.expires_at(next);
    auto [error] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    // Any wait error, such as cancelling the timer, ends the task for good.
    if (error) co_return;
  }
}

std::map<std::string, std::string> read_rejections(const common::json& value, std::string_view member) {
  std::map<std::string, std::string> out;
  if (!value.is_object()) return out;
  const auto list = value.find(member);
  if (list == value.end() || !list->is_array()) return out;
  // Entries without a non-empty string eventId are skipped. A missing reason becomes "rejected",
  // and a repeated id keeps its last reason.
  for (const auto& item : *list) {
    if (!item.is_object()) continue;
    const auto id = item.find("eventId");
    if (id == item.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) continue;
    const auto reason = item.find("reason");
    out.insert_or_assign(id->get<std::string>(),
                         reason != item.end() && reason->is_string() ? reason->get<std::string>() : "rejected");
  }
  return out;
}

std::expected<void, std::string> dead_letter(RelayBuffer& buffer, const RelayEvent& event, const std::string& reason) {
  // The insert and the delete share one transaction, so a failure leaves the event buffered rather
  // than losing it.
  auto moved = in_transaction(buffer, [&]() -> std::expected<void, std::string> {
    const RelayValue values[] = {event.event_id, event.tenant_uid, event.table_name, event.row_uid, event.payload,
                                 reason};
    auto kept = run_statement(buffer,
                              "INSERT INTO relay_dead_letters (event_id, tenant_uid, table_name, row_uid, payload, "
                              "reason) VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(event_id) DO UPDATE SET "
                              "reason = excluded.reason",
                              values, Caching::cached);
    if (!kept) return kept;
    const RelayValue id[] = {event.event_id};
    return run_statement(buffer, "DELETE FROM relay_events WHERE event_id = ?1", id, Caching::cached);
  });
  // An attestation is kept only while an event it vouches for is buffered.
  if (moved) prune_attestations(buffer);
  return moved;
}

}  // namespace wendrilo::lan::hub
