#pragma once

#include <sqlite3.h>

#include <boost/container/small_vector.hpp>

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

// A statement's values in order. The page's statements bind a handful each:
// kept inline, they cost no allocation.
using SqlValues = boost::container::small_vector<SqlValue, 8>;

// A non-negative integer as SQLite holds it: past INTEGER's range, a REAL.
SqlValue unsigned_value(std::uint64_t value);

// One parameter as an SQL value, or UNSUPPORTED_PARAMETER carrying its index.
std::expected<SqlValue, ReplicaError> bind_value_from_json(std::uint64_t index, const common::ordered_json& value);
// Every parameter in order; the first that cannot be bound is the answer.
std::expected<SqlValues, ReplicaError> values_from_params(const Params& params);

// Binds the value at the 1-based position without copying it: the binding must
// be cleared before the value goes. Answers SQLite's result code.
int bind_sql_value(sqlite3_stmt* statement, int position, const SqlValue& value);
// The same for a text, and for a non-negative integer as unsigned_value holds
// it, for callers whose values are not SqlValues.
int bind_text(sqlite3_stmt* statement, int position, std::string_view text);
int bind_unsigned(sqlite3_stmt* statement, int position, std::uint64_t value);

// A statement's values however the caller holds them: how many, and binding
// the one at an index (from 0) to a position (from 1) as bind_sql_value does,
// answering SQLite's result code. Bound straight from where they lie, they need
// no list of SQL values built and freed on the way.
struct BoundValues {
  std::size_t size;
  const void* values;
  int (*bind)(const void* values, sqlite3_stmt* statement, int position, std::size_t index);
};
// The values of a list converted beforehand.
BoundValues bound_values(const SqlValues& values);

// One column of the current row, read from SQLite once. A text or a BLOB
// points into the statement and holds until it steps or resets.
struct Column {
  int type = SQLITE_NULL;
  std::int64_t integer = 0;
  double real = 0;
  const char* data = nullptr;
  std::size_t bytes = 0;
};
Column read_column(sqlite3_stmt* statement, int column);

// A column's compact JSON text: non-finite reals become null, text that is
// not valid UTF-8 gets U+FFFD, a BLOB becomes an array of byte values. NULL,
// INTEGER, BLOB and text of plain ASCII are written in place, into room made
// for them; a REAL or a text to escape or repair is rendered by the JSON
// writer into a string first.
bool written_in_place(const Column& column);
// Writes a column written in place at `out`, within the room column_json_size
// measures for it; answers the end.
char* write_column_json(char* out, const Column& column);
// Appends the text of any other column.
void render_column_json(std::string& out, const Column& column);

// The length of the column written as JSON text, or a bound near it, known
// before the text is built; for a column written in place, a bound above it.
std::size_t column_json_size(const Column& column);

}  // namespace wendrilo::replica
