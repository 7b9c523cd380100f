#include "replica/value_conversion.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/fatal.h"
#include "common/utf8.h"

namespace wendrilo::replica {

using common::ordered_json;

std::expected<SqlValue, ReplicaError> bind_value_from_json(std::uint64_t index, const ordered_json& value) {
  switch (value.type()) {
    case ordered_json::value_t::null:
      return nullptr;
    case ordered_json::value_t::boolean:
      return std::int64_t{value.get<bool>() ? 1 : 0};
    case ordered_json::value_t::number_integer:
      return value.get<std::int64_t>();
    case ordered_json::value_t::number_unsigned: {
      auto v = value.get<std::uint64_t>();
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(v);
      return static_cast<double>(v);
    }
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

std::expected<std::vector<SqlValue>, ReplicaError> values_from_params(const Params& params) {
  std::vector<SqlValue> values;
  values.reserve(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    auto value = bind_value_from_json(i, params[i]);
    if (!value) return std::unexpected(value.error());
    values.push_back(std::move(*value));
  }
  return values;
}

int bind_sql_value(sqlite3_stmt* statement, int position, const SqlValue& value) {
  struct Bind {
    sqlite3_stmt* statement;
    int position;
    int operator()(std::nullptr_t) const { return sqlite3_bind_null(statement, position); }
    int operator()(std::int64_t v) const { return sqlite3_bind_int64(statement, position, v); }
    int operator()(double v) const { return sqlite3_bind_double(statement, position, v); }
    int operator()(std::string_view v) const {
      // A null pointer would bind NULL; the empty string is an empty text.
      return sqlite3_bind_text64(statement, position, v.empty() ? "" : v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    int operator()(const Blob& v) const {
      // A null pointer would bind NULL; the empty array is a zero-length BLOB.
      if (v.bytes.empty()) return sqlite3_bind_zeroblob(statement, position, 0);
      return sqlite3_bind_blob64(statement, position, v.bytes.data(), v.bytes.size(), SQLITE_STATIC);
    }
  };
  return std::visit(Bind{statement, position}, value);
}

void append_column_json(std::string& out, sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: {
      char digits[24];
      out.append(digits, std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(statement, column)).ptr);
      return;
    }
    case SQLITE_FLOAT: {
      double v = sqlite3_column_double(statement, column);
      if (std::isfinite(v)) return common::append_json(out, ordered_json(v));
      out += "null";
      return;
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      if (text == nullptr) {
        if (sqlite3_errcode(sqlite3_db_handle(statement)) == SQLITE_NOMEM)
          common::fatal("out of memory reading a text column");
        out += "\"\"";
        return;
      }
      std::string_view bytes(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
      if (common::is_valid_utf8(bytes)) return common::append_json_string(out, bytes);
      return common::append_json_string(out, common::lossy_utf8(bytes));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
      auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      out += '[';
      for (std::size_t i = 0; i < size; ++i) {
        if (i > 0) out += ',';
        char digits[4];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, bytes[i]).ptr);
      }
      out += ']';
      return;
    }
    default:
      out += "null";
  }
}

std::size_t column_json_size(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return 24;
    case SQLITE_TEXT:
      // Escapes aside, which plain text rarely needs.
      return static_cast<std::size_t>(sqlite3_column_bytes(statement, column)) + 2;
    case SQLITE_BLOB:
      // At most three digits and a comma a byte.
      return 4 * static_cast<std::size_t>(sqlite3_column_bytes(statement, column)) + 2;
    default:
      return 4;
  }
}

}  // namespace wendrilo::replica
