#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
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
};

// Runs a cached statement and maps each row to an event; any error (prepare,
// bind, step, a column of the wrong type) gives its text and no list.
std::expected<std::vector<RelayEvent>, std::string> query_events(RelayBuffer& buffer, std::string_view sql,
                                                                 std::span<const RelayValue> parameters);

// The buffer part of the hub status.
struct BufferStats {
  std::uint64_t pending = 0;
  std::uint64_t dead_lettered = 0;
  std::uint64_t tenants = 0;
  std::uint64_t withheld = 0;
  std::optional<WithheldReason> last_withheld;
};

// Counts read from the file; a count that fails reads as 0 on its own.
BufferStats buffer_stats(RelayBuffer& buffer);

// In field order, for the status command; the route's JSON value sorts its keys.
common::ordered_json buffer_stats_json(const BufferStats& stats);

}  // namespace wendrilo::lan::hub
