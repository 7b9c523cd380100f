#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "replica/replica_error.h"
#include "common/json.h"

namespace wendrilo::replica {

// A statement's parameters as the page sends them: a JSON array, bound by position.
using Params = common::ordered_json::array_t;

struct Blob {
  std::vector<std::uint8_t> bytes;
};

// NULL, INTEGER, REAL, TEXT or BLOB. A text is a view of the parameter it came
// from, which outlives the statement's run.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string_view, Blob>;

// One parameter as an SQL value, or UNSUPPORTED_PARAMETER carrying its index.
std::expected<SqlValue, ReplicaError> bind_value_from_json(std::uint64_t index, const common::ordered_json& value);
// Every parameter in order; the first that cannot be bound is the answer.
std::expected<std::vector<SqlValue>, ReplicaError> values_from_params(const Params& params);

// Binds the value at the 1-based position without copying it: the binding must
// be cleared before the value goes. Answers SQLite's result code.
int bind_sql_value(sqlite3_stmt* statement, int position, const SqlValue& value);

// Appends the column of the current row as compact JSON text: non-finite reals
// become null, text that is not valid UTF-8 gets U+FFFD, a BLOB becomes an
// array of byte values.
void append_column_json(std::string& out, sqlite3_stmt* statement, int column);

// The length of column_json's value written as JSON text, or a bound near it,
// read before the value is built.
std::size_t column_json_size(sqlite3_stmt* statement, int column);

}  // namespace wendrilo::replica
