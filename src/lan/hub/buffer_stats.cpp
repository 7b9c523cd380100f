/*
 * Builds the buffer part of the hub status from three SQL counts, run through run_statement
 * against the relay buffer's database, plus the withheld counter and last withheld reason held on
 * the buffer itself. The HubState overload does the same read under the state's buffer lock, and
 * buffer_stats_json renders the result with its keys in field order.
 */
#include "lan/hub/buffer_stats.h"

#include "lan/hub/relay_statements.h"

namespace wendrilo::lan::hub {

namespace {

std::uint64_t count(RelayBuffer& buffer, std::string_view sql) {
  std::uint64_t value = 0;
  auto ran = run_statement(buffer, sql, {}, Caching::fresh, [&](sqlite3_stmt* row) -> std::expected<void, std::string> {
    // A NULL or non-integer first column fails the run, so that count falls back to 0.
    if (sqlite3_column_type(row, 0) != SQLITE_INTEGER) return std::unexpected(std::string("not a count"));
    value = static_cast<std::uint64_t>(sqlite3_column_int64(row, 0));
    return {};
  });
  return ran ? value : 0;
}

}  // namespace

BufferStats buffer_stats(RelayBuffer& buffer) {
  BufferStats stats;
  stats.pending = count(buffer, "SELECT COUNT(*) FROM relay_events");
  stats.dead_lettered = count(buffer, "SELECT COUNT(*) FROM relay_dead_letters");
  stats.tenants = count(buffer, "SELECT COUNT(DISTINCT tenant_uid) FROM relay_events");
  stats.withheld = buffer.withheld;
  stats.last_withheld = buffer.last_withheld;
  return stats;
}

BufferStats buffer_stats(HubState& state) {
  std::lock_guard held(state.buffer.lock);
  return buffer_stats(state.buffer.value);
}

common::ordered_json buffer_stats_json(const BufferStats& stats) {
  common::ordered_json out;
  out["pending"] = stats.pending;
  out["deadLettered"] = stats.dead_lettered;
  out["tenants"] = stats.tenants;
  out["withheld"] = stats.withheld;
  // Null when nothing has been withheld yet.
  out["lastWithheld"] = stats.last_withheld ? common::ordered_json(withheld_text(*stats.last_withheld)) : nullptr;
  return out;
}

}  // namespace wendrilo::lan::hub
