/*
 * Reads buffered events back from the relay file. query_events hands a SELECT to run_statement as
 * a cached statement and turns each row into a RelayEvent, stopping at the first row whose columns
 * are not the expected types. Column 0 must be an integer local_seq and columns 1 to 7 must be
 * text; column 8 is optional and holds the attested session.
 */
#include "lan/hub/relay_events.h"

namespace wendrilo::lan::hub {

namespace {

// The number of text columns after local_seq; column kTextColumns + 1 (index 8) is the optional
// attested session.
constexpr int kTextColumns = 7;

}  // namespace

std::expected<std::vector<RelayEvent>, std::string> query_events(RelayBuffer& buffer, std::string_view sql,
                                                                 std::span<const RelayValue> parameters) {
  std::vector<RelayEvent> events;
  auto ran = run_statement(buffer, sql, parameters, Caching::cached,
                           [&](sqlite3_stmt* row) -> std::expected<void, std::string> {
                             if (sqlite3_column_type(row, 0) != SQLITE_INTEGER) {
                               return std::unexpected(std::string("column 0 does not hold an integer"));
                             }
                             RelayEvent event{sqlite3_column_int64(row, 0)};
                             // The pointers follow the SELECT column order, so column c lands in
                             // texts[c - 1]; reordering either list would put values into the
                             // wrong fields.
                             std::string* texts[kTextColumns] = {&event.event_id, &event.tenant_uid,
                                                                 &event.device_uid, &event.table_name,
                                                                 &event.action,   &event.row_uid,
                                                                 &event.payload};
                             for (int column = 1; column <= kTextColumns; ++column) {
                               auto text = text_column(row, column);
                               if (!text) return std::unexpected(text.error());
                               *texts[column - 1] = std::move(*text);
                             }
                             // The session is read only when the statement selects a ninth column
                             // and it is not NULL; a NULL there leaves attested_session empty
                             // instead of failing text_column.
                             if (sqlite3_column_count(row) > kTextColumns + 1 &&
                                 sqlite3_column_type(row, kTextColumns + 1) != SQLITE_NULL) {
                               auto session = text_column(row, kTextColumns + 1);
                               if (!session) return std::unexpected(session.error());
                               event.attested_session = std::move(*session);
                             }
                             events.push_back(std::move(event));
                             return {};
                           });
  // A failing row stops the stepping, and the events read so far are dropped along with the error.
  if (!ran) return std::unexpected(ran.error());
  return events;
}

}  // namespace wendrilo::lan::hub
