#pragma once

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <string>
#include <variant>

#include "common/json.h"

namespace wendrilo::shell {

// A call's arguments of exactly the statement commands' shape, {"sql": text,
// "params": [scalars]}, read straight from the page's message: the command
// takes them without a tree of values to build and to free.
struct StatementArgs {
  using Param = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string>;

  std::string sql;
  // A statement binds a handful: kept inline, they cost no allocation.
  boost::container::small_vector<Param, 8> params;
  // The members' order in the message, which the value form keeps.
  bool sql_first = true;
};

// The arguments as the value the message's text reads as.
common::ordered_json statement_args_json(const StatementArgs& args);

}  // namespace wendrilo::shell
