/*
 * Builds the JSON object form of StatementArgs, turning text parameters back into strings from the
 * shared character store. It writes sql and params in the order the message had them.
 */
#include "shell/statement_args.h"

#include <type_traits>

namespace wendrilo::shell {

common::ordered_json statement_args_json(const StatementArgs& args) {
  auto params = common::ordered_json::array();
  for (const auto& param : args.params) {
    std::visit(
        [&]<class T>(const T& value) {
          if constexpr (std::is_same_v<T, StatementArgs::Text>) {
            params.push_back(common::ordered_json(std::string(args.text(value))));
          } else {
            params.push_back(common::ordered_json(value));
          }
        },
        param);
  }
  auto value = common::ordered_json::object();
  if (args.sql_first) {
    value["sql"] = std::string(args.sql());
    value["params"] = std::move(params);
  } else {
    // The same two members the other way round, which works because ordered_json keeps insertion
    // order.
    value["params"] = std::move(params);
    value["sql"] = std::string(args.sql());
  }
  return value;
}

}  // namespace wendrilo::shell
