#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lan/hub/relay_buffer.h"
#include "lan/hub/relay_statements.h"

namespace wendrilo::lan::hub {

// One buffered event as read back: local_seq, then the seven texts, in the
// column order of the SELECT lists that read them.
struct RelayEvent {
  std::int64_t local_seq = 0;
  std::string event_id;
  std::string tenant_uid;
  std::string device_uid;
  std::string table_name;
  std::string action;
  std::string row_uid;
  std::string payload;
  // The staff session that attested the event, when the statement reads it
  // as a ninth column and it is set.
  std::optional<std::string> attested_session;
};

// Runs a cached statement and maps each row to an event; any error (prepare,
// bind, step, a column of the wrong type) gives its text and no list.
std::expected<std::vector<RelayEvent>, std::string> query_events(RelayBuffer& buffer, std::string_view sql,
                                                                 std::span<const RelayValue> parameters);

}  // namespace wendrilo::lan::hub
