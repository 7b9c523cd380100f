/*
 * Serves a till's pull from the relay buffer. It reads the till's cursor from relay_delivery and
 * fetches, in order, the events that other tills of the same tenant buffered after that cursor.
 * Secret-looking payload members are dropped, and whole events are withheld when a secret is
 * nested. Withheld events raise the buffer's withheld counter and record the last reason, but they
 * still move examined_to so the cursor passes them. advance_cursor then records the position
 * without ever lowering it, and event_json shapes the kept events for the answer.
 */
#include "lan/hub/delivery.h"

#include <algorithm>
#include <array>
#include <optional>

#include "lan/hub/relay_statements.h"

namespace wendrilo::lan::hub {

namespace {

// Each word is matched against a whole underscore-separated piece in lower case. "pin_code"
// matches through "pin", while "pinned" does not.
constexpr std::array<std::string_view, 16> kSecretWords = {
    "credential", "credentials", "hash", "key",  "keys", "otp",    "passwd",  "password",
    "pin",        "pins",        "pwd",  "salt", "secret", "secrets", "token", "tokens"};
// Exact lowercased "table.key" pairs whose top-level member is kept despite a secret word. Their
// values are still scanned for nested secrets.
constexpr std::array<std::string_view, 6> kAllowedTableKeys = {
    "invoices.zatca_hash",     "invoices.zatca_prev_hash",     "gift_cards.code_hash",
    "store_settings.key",      "staff_passkeys.credential_id", "staff_passkeys.public_key"};

// Only ASCII capitals change, matching lower in the credentials code.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The filtered payload, or why the event is withheld.
std::expected<common::json, WithheldReason> filtered_payload(const RelayEvent& event) {
  auto parsed = common::parse_json(event.payload);
  // A payload that parses to an array or scalar is withheld just like unparsable text.
  if (!parsed || !parsed->is_object()) return std::unexpected(WithheldReason::unreadable_payload);
  common::json kept = common::json::object();
  for (const auto& [key, value] : parsed->items()) {
    const std::string table_key = lowered(event.table_name + "." + key);
    const bool allowed = std::ranges::find(kAllowedTableKeys, table_key) != kAllowedTableKeys.end();
    if (!allowed && is_secret_key(key)) continue;
    // One nested secret withholds the whole event; the member is not dropped alone.
    if (holds_secret(value)) return std::unexpected(WithheldReason::nested_secret);
    kept[key] = value;
  }
  return kept;
}

}  // namespace

// Walks the key piece by piece. "user_PIN" yields "user" and then "pin", which matches. "apikey"
// is a single piece and does not match, and an empty key yields one empty piece and does not match
// either.
bool is_secret_key(std::string_view key) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = key.find('_', start);
    // With end at npos, substr takes the rest of the key.
    const std::string piece = lowered(key.substr(start, end == std::string_view::npos ? end : end - start));
    if (std::ranges::find(kSecretWords, piece) != kSecretWords.end()) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

// Scalars never count; only keys decide, at any depth through arrays and objects.
bool holds_secret(const common::json& value) {
  if (value.is_object()) {
    return std::ranges::any_of(value.items(),
                               [](const auto& item) { return is_secret_key(item.key()) || holds_secret(item.value()); });
  }
  if (value.is_array()) return std::ranges::any_of(value, [](const auto& item) { return holds_secret(item); });
  return false;
}

std::expected<Delivery, std::string> deliver_events(RelayBuffer& buffer, const std::string& tenant,
                                                    const std::string& device, std::int64_t limit) {
  // Stays 0 when the till has no relay_delivery row, so a new till is served from the tenant's
  // first buffered event.
  std::int64_t cursor = 0;
  const RelayValue key[] = {tenant, device};
  auto read = run_statement(buffer, "SELECT sent_seq FROM relay_delivery WHERE tenant_uid = ?1 AND device_uid = ?2",
                            key, Caching::cached, [&](sqlite3_stmt* row) -> std::expected<void, std::string> {
                              cursor = sqlite3_column_int64(row, 0);
                              return {};
                            });
  if (!read) return std::unexpected(read.error());
  // Touches only an existing row; the row itself is created by advance_cursor.
  auto seen = run_statement(buffer,
                            "UPDATE relay_delivery SET last_seen_at = datetime('now') WHERE tenant_uid = ?1 AND "
                            "device_uid = ?2",
                            key, Caching::cached);
  if (!seen) return std::unexpected(seen.error());
  // The "device_uid <> ?2" condition below keeps a till from receiving its own events back.
  const RelayValue window[] = {tenant, device, cursor, limit};
  auto events = query_events(buffer,
                             "SELECT local_seq, event_id, tenant_uid, device_uid, table_name, action, row_uid, payload "
                             "FROM relay_events WHERE tenant_uid = ?1 AND device_uid <> ?2 AND local_seq > ?3 "
                             "ORDER BY local_seq LIMIT ?4",
                             window);
  if (!events) return std::unexpected(events.error());
  Delivery delivery;
  for (auto& event : *events) {
    // Set before filtering, so withheld events are passed by the cursor and never offered again.
    delivery.examined_to = event.local_seq;
    auto payload = filtered_payload(event);
    if (!payload) {
      ++buffer.withheld;
      buffer.last_withheld = payload.error();
      continue;
    }
    // The filtered JSON replaces the stored text, so the caller never sees dropped members.
    event.payload = common::dump_json(*payload);
    delivery.events.push_back(std::move(event));
  }
  return delivery;
}

std::expected<void, std::string> advance_cursor(RelayBuffer& buffer, const std::string& tenant,
                                                const std::string& device, std::int64_t seq) {
  const RelayValue values[] = {tenant, device, seq};
  // MAX keeps the cursor monotonic. For example, with sent_seq 50 a call with seq 40 leaves 50 and
  // only refreshes last_seen_at.
  return run_statement(buffer,
                       "INSERT INTO relay_delivery (tenant_uid, device_uid, sent_seq, last_seen_at) "
                       "VALUES (?1, ?2, ?3, datetime('now')) ON CONFLICT(tenant_uid, device_uid) DO UPDATE SET "
                       "sent_seq = MAX(sent_seq, excluded.sent_seq), last_seen_at = datetime('now')",
                       values, Caching::cached);
}

common::json event_json(const std::vector<RelayEvent>& events) {
  common::json list = common::json::array();
  for (const auto& event : events) {
    // A payload that does not parse is listed as an empty object rather than failing the answer.
    auto payload = common::parse_json(event.payload);
    list.push_back(common::json{{"eventId", event.event_id},
                                {"version", 0},
                                {"deviceUid", event.device_uid},
                                {"tableName", event.table_name},
                                {"action", event.action},
                                {"rowUid", event.row_uid},
                                {"payload", payload ? std::move(*payload) : common::json::object()},
                                {"createdAt", ""}});
  }
  return list;
}

}  // namespace wendrilo::lan::hub
