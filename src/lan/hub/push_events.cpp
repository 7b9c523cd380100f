#include "lan/hub/push_events.h"

#include "lan/hub/credentials.h"
#include "lan/hub/relay_statements.h"

namespace wendrilo::lan::hub {

namespace {

constexpr std::size_t kAttestationLimit = 1024;

std::string text_member(const common::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The session an attestation token names in its "ses" claim.
std::optional<std::string> attested_session_of(const std::string& token) {
  auto claims = token_claims(token);
  if (!claims || !claims->is_object()) return std::nullopt;
  const auto ses = claims->find("ses");
  if (ses == claims->end() || !ses->is_string() || ses->get_ref<const std::string&>().empty()) return std::nullopt;
  return ses->get<std::string>();
}

std::vector<PushedAttestation> read_attestations(const common::json& value) {
  std::vector<PushedAttestation> out;
  const auto list = value.find("attestations");
  if (list == value.end() || !list->is_array()) return out;
  for (const auto& item : *list) {
    if (!item.is_string()) continue;
    const auto& token = item.get_ref<const std::string&>();
    if (token.empty() || token.size() > kAttestationLimit) continue;
    if (auto session = attested_session_of(token)) out.push_back({std::move(*session), token});
  }
  return out;
}

}  // namespace

std::expected<PushBody, std::string> parse_push_body(const common::json& value) {
  if (!value.is_object()) return std::unexpected(std::string("`events` must be an array"));
  const auto events = value.find("events");
  if (events == value.end() || !events->is_array()) return std::unexpected(std::string("`events` must be an array"));
  PushBody push;
  push.events.reserve(events->size());
  for (const auto& event : *events) {
    const auto id = event.is_object() ? event.find("eventId") : event.end();
    if (!event.is_object() || id == event.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
      return std::unexpected(std::string("every event needs an eventId"));
    }
    const auto payload = event.find("payload");
    PushedEvent pushed{id->get<std::string>(), text_member(event, "tableName"), text_member(event, "action"),
                       text_member(event, "rowUid"), payload == event.end() ? "{}" : common::dump_json(*payload),
                       std::nullopt};
    if (auto session = text_member(event, "attestedSession"); !session.empty()) pushed.attested_session = session;
    push.events.push_back(std::move(pushed));
  }
  push.attestations = read_attestations(value);
  return push;
}

std::expected<Buffered, std::string> buffer_events(RelayBuffer& buffer, const std::string& tenant,
                                                   const std::string& device, const PushBody& push) {
  Buffered result;
  auto stored = in_transaction(buffer, [&]() -> std::expected<void, std::string> {
    for (const auto& event : push.events) {
      const RelayValue values[] = {event.event_id, tenant,        device,       event.table_name,
                                   event.action,   event.row_uid, event.payload};
      auto inserted = run_statement(buffer,
                                    "INSERT INTO relay_events (event_id, tenant_uid, device_uid, table_name, action, "
                                    "row_uid, payload) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
                                    "ON CONFLICT(event_id) DO NOTHING",
                                    values, Caching::cached);
      if (!inserted) return inserted;
      if (sqlite3_changes(buffer.handle()) == 0) {
        result.duplicates.push_back(event.event_id);
        continue;
      }
      ++result.applied;
      if (!event.attested_session) continue;
      const RelayValue attested[] = {*event.attested_session, event.event_id};
      auto marked = run_statement(buffer, "UPDATE relay_events SET attested_session = ?1 WHERE event_id = ?2",
                                  attested, Caching::cached);
      if (!marked) return marked;
    }
    for (const auto& attestation : push.attestations) {
      const RelayValue values[] = {attestation.session_uid, attestation.token, tenant};
      auto kept = run_statement(buffer,
                                "INSERT INTO relay_attestations (session_uid, token, tenant_uid) VALUES (?1, ?2, ?3) "
                                "ON CONFLICT(session_uid) DO UPDATE SET token = excluded.token, "
                                "tenant_uid = excluded.tenant_uid",
                                values, Caching::cached);
      if (!kept) return kept;
    }
    return {};
  });
  if (!stored) return std::unexpected(stored.error());
  if (!push.attestations.empty()) prune_attestations(buffer);
  return result;
}

void prune_attestations(RelayBuffer& buffer) {
  (void)run_statement(buffer,
                      "DELETE FROM relay_attestations WHERE session_uid NOT IN "
                      "(SELECT attested_session FROM relay_events WHERE attested_session IS NOT NULL)",
                      {}, Caching::cached);
}

}  // namespace wendrilo::lan::hub
