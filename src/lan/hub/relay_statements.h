#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lan/hub/relay_buffer.h"

namespace wendrilo::lan::hub {

// A parameter: texts bind as TEXT, numbers as 64-bit integers, ?1, ?2, ... in order.
using RelayValue = std::variant<std::string, std::int64_t>;

// Whether a statement is kept in the connection's cache (the per-event and
// per-batch statements) or prepared afresh.
enum class Caching { cached, fresh };

// Calls `row` for each result row of the statement; a parameter count other
// than the statement's fails. The error is SQLite's text.
std::expected<void, std::string> run_statement(RelayBuffer& buffer, std::string_view sql,
                                               std::span<const RelayValue> parameters, Caching caching,
                                               const std::function<std::expected<void, std::string>(sqlite3_stmt*)>& row = {});

// The text of a result column; fails unless the column holds TEXT.
std::expected<std::string, std::string> text_column(sqlite3_stmt* statement, int column);

// Runs the work between "BEGIN DEFERRED" and "COMMIT"; an error rolls it back
// whole.
std::expected<void, std::string> in_transaction(RelayBuffer& buffer,
                                                const std::function<std::expected<void, std::string>()>& work);

}  // namespace wendrilo::lan::hub
