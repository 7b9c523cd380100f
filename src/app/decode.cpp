/*
 * Builds the text that a failed argument decode reports, naming the JSON value's kind and, for
 * scalars, its value.
 */
#include "app/decode.h"

namespace wendrilo::app {

// Example: the number 3 where a string is wanted gives "invalid type: integer `3`, expected a
// string". Strings go through common::dump_json rather than dump(), and arrays and objects name
// only their kind, never their contents.
std::string describe_mismatch(const common::ordered_json& value, std::string_view expected) {
  std::string found;
  switch (value.type()) {
    case common::ordered_json::value_t::null: found = "null"; break;
    case common::ordered_json::value_t::boolean: found = "boolean `" + value.dump() + "`"; break;
    case common::ordered_json::value_t::number_integer:
    case common::ordered_json::value_t::number_unsigned: found = "integer `" + value.dump() + "`"; break;
    case common::ordered_json::value_t::number_float: found = "floating point `" + value.dump() + "`"; break;
    case common::ordered_json::value_t::string: found = "string " + common::dump_json(value); break;
    case common::ordered_json::value_t::array: found = "sequence"; break;
    case common::ordered_json::value_t::object: found = "map"; break;
    // Reached only for kinds not listed above, such as binary or discarded values.
    default: found = "value"; break;
  }
  return "invalid type: " + found + ", expected " + std::string(expected);
}

}  // namespace wendrilo::app
