#include "shell/statement_args.h"

namespace wendrilo::shell {

common::ordered_json statement_args_json(const StatementArgs& args) {
  auto params = common::ordered_json::array();
  for (const auto& param : args.params) {
    std::visit([&](const auto& value) { params.push_back(common::ordered_json(value)); }, param);
  }
  auto value = common::ordered_json::object();
  if (args.sql_first) {
    value["sql"] = args.sql;
    value["params"] = std::move(params);
  } else {
    value["params"] = std::move(params);
    value["sql"] = args.sql;
  }
  return value;
}

}  // namespace wendrilo::shell
