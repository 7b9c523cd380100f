#pragma once

#include <boost/container/small_vector.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "common/json.h"

namespace wendrilo::shell {

// A call's arguments of exactly the statement commands' shape, {"sql": text,
// "params": [scalars]}, read straight from the message: the command takes them
// without a tree of values to build and to free.
struct StatementArgs {
  // A text parameter: where its characters lie in `texts`.
  struct Text {
    std::size_t from;
    std::size_t size;
    friend bool operator==(const Text&, const Text&) = default;
  };
  // Plain values all: the arguments move from the bridge to the command's
  // worker as a copy of their bytes, with nothing to destroy on the way.
  using Param = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, Text>;

  std::string sql;
  // The text parameters' characters, one after another.
  std::string texts;
  // A statement binds a handful: kept inline, they cost no allocation.
  boost::container::small_vector<Param, 8> params;
  // The members' order in the message, which the value form keeps.
  bool sql_first = true;

  // Adds a text parameter.
  void add_text(std::string_view text) {
    params.emplace_back(Text{texts.size(), text.size()});
    texts += text;
  }
  std::string_view text(Text text) const { return std::string_view(texts.data() + text.from, text.size); }
};

// The arguments as the value the message's text reads as.
common::ordered_json statement_args_json(const StatementArgs& args);

}  // namespace wendrilo::shell
