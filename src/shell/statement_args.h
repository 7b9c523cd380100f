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
  // A text: where its characters lie among the arguments' characters.
  struct Text {
    std::size_t from;
    std::size_t size;
    friend bool operator==(const Text&, const Text&) = default;
  };
  // Plain values all: the arguments move from the bridge to the command's
  // worker as a copy of their bytes, with nothing to destroy on the way.
  using Param = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, Text>;

  // The members' order in the message, which the value form keeps.
  bool sql_first = true;

  std::string_view sql() const { return text(sql_); }
  void set_sql(std::string_view sql) {
    sql_ = Text{chars_.size(), sql.size()};
    chars_.insert(chars_.end(), sql.begin(), sql.end());
  }
  // Adds a text parameter.
  void add_text(std::string_view text) {
    params.emplace_back(Text{chars_.size(), text.size()});
    chars_.insert(chars_.end(), text.begin(), text.end());
  }
  std::string_view text(Text text) const { return std::string_view(chars_.data() + text.from, text.size); }

  // A statement binds a handful: kept inline, they cost no allocation.
  boost::container::small_vector<Param, 8> params;

 private:
  // The statement's text and the text parameters' characters, one after
  // another; the page's statements are short, so they are kept inline too.
  boost::container::small_vector<char, 160> chars_;
  Text sql_{0, 0};
};

// The arguments as the value the message's text reads as.
common::ordered_json statement_args_json(const StatementArgs& args);

}  // namespace wendrilo::shell
