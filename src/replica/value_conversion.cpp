#include "replica/value_conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/fatal.h"

namespace wendrilo::replica {

using common::ordered_json;

namespace {

// The largest integer SQLite holds as an INTEGER.
constexpr auto kLargestInteger = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

}  // namespace

SqlValue unsigned_value(std::uint64_t value) {
  if (value <= kLargestInteger) return static_cast<std::int64_t>(value);
  return static_cast<double>(value);
}

std::expected<SqlValue, ReplicaError> bind_value_from_json(std::uint64_t index, const ordered_json& value) {
  switch (value.type()) {
    case ordered_json::value_t::null:
      return nullptr;
    case ordered_json::value_t::boolean:
      return std::int64_t{value.get<bool>() ? 1 : 0};
    case ordered_json::value_t::number_integer:
      return value.get<std::int64_t>();
    case ordered_json::value_t::number_unsigned:
      return unsigned_value(value.get<std::uint64_t>());
    case ordered_json::value_t::number_float:
      return value.get<double>();
    case ordered_json::value_t::string:
      return std::string_view(value.get_ref<const std::string&>());
    case ordered_json::value_t::array: {
      auto bytes = common::bytes_from_json(value);
      if (!bytes) {
        return std::unexpected(
            errors::UnsupportedParameter{index, "arrays are only accepted as byte arrays (0-255)"});
      }
      return Blob{std::move(*bytes)};
    }
    default:
      return std::unexpected(
          errors::UnsupportedParameter{index, "objects cannot be bound \u2014 serialise to TEXT first"});
  }
}

std::expected<SqlValues, ReplicaError> values_from_params(const Params& params) {
  SqlValues values;
  values.reserve(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    auto value = bind_value_from_json(i, params[i]);
    if (!value) return std::unexpected(value.error());
    values.push_back(std::move(*value));
  }
  return values;
}

[[gnu::hot]] int bind_sql_value(sqlite3_stmt* statement, int position, const SqlValue& value) {
  struct Bind {
    sqlite3_stmt* statement;
    int position;
    int operator()(std::nullptr_t) const { return sqlite3_bind_null(statement, position); }
    int operator()(std::int64_t v) const { return sqlite3_bind_int64(statement, position, v); }
    int operator()(double v) const { return sqlite3_bind_double(statement, position, v); }
    int operator()(std::string_view v) const { return bind_text(statement, position, v); }
    int operator()(const Blob& v) const {
      // A null pointer would bind NULL; the empty array is a zero-length BLOB.
      if (v.bytes.empty()) return sqlite3_bind_zeroblob(statement, position, 0);
      return sqlite3_bind_blob64(statement, position, v.bytes.data(), v.bytes.size(), SQLITE_STATIC);
    }
  };
  return std::visit(Bind{statement, position}, value);
}

[[gnu::hot]] int bind_text(sqlite3_stmt* statement, int position, std::string_view text) {
  // A null pointer would bind NULL; the empty string is an empty text.
  return sqlite3_bind_text64(statement, position, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

[[gnu::hot]] int bind_unsigned(sqlite3_stmt* statement, int position, std::uint64_t value) {
  if (value <= kLargestInteger) return sqlite3_bind_int64(statement, position, static_cast<std::int64_t>(value));
  return sqlite3_bind_double(statement, position, static_cast<double>(value));
}

BoundValues bound_values(const SqlValues& values) {
  return {values.size(), &values, [](const void* list, sqlite3_stmt* statement, int position, std::size_t index) {
            return bind_sql_value(statement, position, (*static_cast<const SqlValues*>(list))[index]);
          }};
}

// The column's value is read through sqlite3_value: the column_ accessors
// would each enter the connection's mutex and check for a failed allocation
// again, four times a column. The value is unprotected, which is sound here:
// the connection is opened without SQLite's own mutex and ReplicaState's lock
// is held for the whole select. A failed allocation shows as a text or a
// non-empty BLOB without its pointer.
[[gnu::hot]] Column read_column(sqlite3_stmt* statement, int column) {
  sqlite3_value* value = sqlite3_column_value(statement, column);
  Column read{.type = sqlite3_value_type(value)};
  switch (read.type) {
    case SQLITE_INTEGER:
      read.integer = sqlite3_value_int64(value);
      break;
    case SQLITE_FLOAT:
      read.real = sqlite3_value_double(value);
      break;
    case SQLITE_TEXT:
      read.data = reinterpret_cast<const char*>(sqlite3_value_text(value));
      if (read.data == nullptr) common::fatal("out of memory reading a text column");
      // Read after the text, as SQLite asks: the length of the text as read.
      read.bytes = static_cast<std::size_t>(sqlite3_value_bytes(value));
      break;
    case SQLITE_BLOB:
      read.data = static_cast<const char*>(sqlite3_value_blob(value));
      read.bytes = static_cast<std::size_t>(sqlite3_value_bytes(value));
      // A zero-length BLOB has no pointer.
      if (read.data == nullptr && read.bytes > 0) common::fatal("out of memory reading a BLOB column");
      break;
    default:
      break;
  }
  return read;
}

namespace {

// Printable ASCII without the quote and the backslash: a till's usual text,
// which JSON carries byte for byte, so it needs neither escapes nor a check of
// its UTF-8.
bool plain_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
  });
}

template <class N>
char* write_number(char* out, N number) {
  return std::to_chars(out, out + 24, number).ptr;
}

char* write_bytes(char* out, std::string_view bytes) {
  std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

}  // namespace

bool written_in_place(const Column& column) {
  if (column.type == SQLITE_FLOAT) return false;
  return column.type != SQLITE_TEXT || plain_ascii(std::string_view(column.data, column.bytes));
}

char* write_column_json(char* out, const Column& column) {
  switch (column.type) {
    case SQLITE_INTEGER:
      return write_number(out, column.integer);
    case SQLITE_TEXT:
      *out++ = '"';
      out = write_bytes(out, std::string_view(column.data, column.bytes));
      *out++ = '"';
      return out;
    case SQLITE_BLOB: {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(column.data);
      *out++ = '[';
      for (std::size_t i = 0; i < column.bytes; ++i) {
        if (i > 0) *out++ = ',';
        out = write_number(out, bytes[i]);
      }
      *out++ = ']';
      return out;
    }
    default:
      return write_bytes(out, "null");
  }
}

void render_column_json(std::string& out, const Column& column) {
  if (column.type == SQLITE_TEXT) return common::append_json_text(out, std::string_view(column.data, column.bytes));
  if (std::isfinite(column.real)) return common::append_json(out, ordered_json(column.real));
  out += "null";
}

std::size_t column_json_size(const Column& column) {
  switch (column.type) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return 24;
    case SQLITE_TEXT:
      // Escapes aside, which plain text rarely needs.
      return column.bytes + 2;
    case SQLITE_BLOB:
      // At most three digits and a comma a byte.
      return 4 * column.bytes + 2;
    default:
      return 4;
  }
}

}  // namespace wendrilo::replica
