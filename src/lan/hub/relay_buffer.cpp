#include "lan/hub/relay_buffer.h"

#include <fmt/format.h>
#include <system_error>

#include "common/private_files.h"
#include "lan/hub/relay_statements.h"

namespace wendrilo::lan::hub {

namespace {

constexpr int kBusyTimeoutMs = 5000;

constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS relay_events (
  local_seq INTEGER PRIMARY KEY AUTOINCREMENT,
  event_id TEXT NOT NULL UNIQUE,
  tenant_uid TEXT NOT NULL,
  device_uid TEXT NOT NULL,
  table_name TEXT NOT NULL,
  action TEXT NOT NULL,
  row_uid TEXT NOT NULL,
  payload TEXT NOT NULL,
  received_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS relay_events_tenant_seq ON relay_events (tenant_uid, local_seq);
CREATE TABLE IF NOT EXISTS relay_delivery (
  tenant_uid TEXT NOT NULL,
  device_uid TEXT NOT NULL,
  sent_seq INTEGER NOT NULL,
  -- When the till last read or moved its cursor. Nullable without a default:
  -- older files gain it by ALTER TABLE, which cannot add datetime('now'); every
  -- writer sets it and the start-up stamps old NULLs.
  last_seen_at TEXT,
  PRIMARY KEY (tenant_uid, device_uid)
);
CREATE TABLE IF NOT EXISTS relay_dead_letters (
  event_id TEXT PRIMARY KEY,
  tenant_uid TEXT NOT NULL,
  table_name TEXT NOT NULL,
  row_uid TEXT NOT NULL,
  payload TEXT NOT NULL,
  reason TEXT NOT NULL,
  failed_at TEXT NOT NULL DEFAULT (datetime('now'))
);
-- SHA-256 fingerprints of the bearer tokens the cloud was seen to accept, never
-- the tokens: a stolen buffer file is not a stolen credential.
CREATE TABLE IF NOT EXISTS relay_proven_tokens (
  token_sha256 TEXT PRIMARY KEY,
  tenant_uid TEXT NOT NULL,
  proven_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

// Staff attestations that travel with buffered events to the cloud.
constexpr std::string_view kAttestations = R"sql(
CREATE TABLE IF NOT EXISTS relay_attestations (
  session_uid TEXT PRIMARY KEY,
  token TEXT NOT NULL,
  tenant_uid TEXT NOT NULL
);
)sql";

std::string sqlite_error(sqlite3* db) { return sqlite3_errmsg(db); }

std::expected<void, std::string> batch(sqlite3* db, std::string_view sql) {
  if (sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return std::unexpected(sqlite_error(db));
  }
  return {};
}

// Adds a nullable TEXT column that a file written before it existed lacks.
std::expected<void, std::string> ensure_column(RelayBuffer& buffer, std::string_view table, std::string_view column) {
  bool found = false;
  const RelayValue parameters[] = {std::string(table), std::string(column)};
  auto ran = run_statement(buffer, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2", parameters, Caching::fresh,
                           [&](sqlite3_stmt*) -> std::expected<void, std::string> {
                             found = true;
                             return {};
                           });
  if (!ran || found) return ran;
  return batch(buffer.handle(), fmt::format("ALTER TABLE {} ADD COLUMN {} TEXT;", table, column));
}

std::expected<void, std::string> ensure_delivery_last_seen(RelayBuffer& buffer) {
  if (auto added = ensure_column(buffer, "relay_delivery", "last_seen_at"); !added) return added;
  return batch(buffer.handle(), "UPDATE relay_delivery SET last_seen_at = datetime('now') WHERE last_seen_at IS NULL");
}

std::expected<void, std::string> ensure_attestations(RelayBuffer& buffer) {
  if (auto added = ensure_column(buffer, "relay_events", "attested_session"); !added) return added;
  return batch(buffer.handle(), kAttestations);
}

}  // namespace

std::string_view withheld_text(WithheldReason reason) {
  return reason == WithheldReason::unreadable_payload ? "unreadable_payload" : "nested_secret";
}

std::expected<RelayBuffer, std::string> open_relay_buffer(const std::filesystem::path& path) {
  if (path.has_parent_path()) {
    if (auto made = common::make_private_dir(path.parent_path()); !made) {
      return std::unexpected(fmt::format("cannot create {}: {}", path.parent_path().string(), made.error().message()));
    }
  }
  // Made private before SQLite opens it: the log and index files take its mode.
  (void)common::make_private_file(path);
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string error = db ? sqlite_error(db) : "out of memory";
    sqlite3_close_v2(db);
    return std::unexpected(error);
  }
  RelayBuffer buffer(db);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // A file that cannot switch to WAL keeps working in the journal mode it has.
  (void)run_statement(buffer, "PRAGMA journal_mode = WAL", {}, Caching::fresh,
                      [](sqlite3_stmt*) -> std::expected<void, std::string> { return {}; });
  if (auto set = batch(db, "PRAGMA synchronous = FULL;"); !set) return std::unexpected(set.error());
  if (auto created = batch(db, kSchema); !created) return std::unexpected(created.error());
  if (auto migrated = ensure_delivery_last_seen(buffer); !migrated) return std::unexpected(migrated.error());
  if (auto migrated = ensure_attestations(buffer); !migrated) return std::unexpected(migrated.error());
  return buffer;
}

void prune_relay_buffer(RelayBuffer& buffer) {
  const RelayValue age[] = {std::string("-30 days")};
  (void)run_statement(buffer, "DELETE FROM relay_proven_tokens WHERE proven_at < datetime('now', ?1)", age,
                      Caching::fresh);
  (void)run_statement(buffer, "DELETE FROM relay_delivery WHERE last_seen_at < datetime('now', ?1)", age,
                      Caching::fresh);
}

}  // namespace wendrilo::lan::hub
