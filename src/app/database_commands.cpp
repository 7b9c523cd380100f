#include "app/database_commands.h"

#include "app/module_errors.h"
#include "replica/database_files.h"
#include "replica/execution.h"

namespace wendrilo::app {

// The statement commands' parameters: a JSON array; its elements are
// converted later, so that a bad element answers UNSUPPORTED_PARAMETER. Read
// in place: the arguments outlive the command's work.
template <>
struct Decode<const replica::Params*> {
  static std::expected<const replica::Params*, std::string> from(const common::ordered_json& v) {
    if (!v.is_array()) return std::unexpected(describe_mismatch(v, "a sequence"));
    return &v.get_ref<const replica::Params&>();
  }
};

namespace {

using replica::Params;
using replica::ReplicaState;

struct StatementArgs {
  std::shared_ptr<ReplicaState> state;
  std::string_view sql;
  const Params* params;
};

// The state and arguments of run and select; empty once the call is rejected.
std::optional<StatementArgs> parameterised(Call& call) {
  auto state = call.state<ReplicaState>("state");
  if (!state) return std::nullopt;
  auto sql = call.required<std::string_view>("sql");
  if (!sql) return std::nullopt;
  auto params = call.required<const Params*>("params");
  if (!params) return std::nullopt;
  return StatementArgs{std::move(state), *sql, *params};
}

}  // namespace

void db_open(Call& call) {
  auto state = call.state<ReplicaState>("state");
  if (!state) return;
  auto filename = call.required<std::string>("filename");
  if (!filename) return;
  auto path = replica::open_database(*state, call.app().app_data_dir(), *filename);
  call.settle(respond_text(command_result(std::move(path))));
}

void db_exec(Call& call) {
  auto state = call.state<ReplicaState>("state");
  if (!state) return;
  auto sql = call.required<std::string_view>("sql");
  if (!sql) return;
  call.settle(respond_unit(command_result(replica::exec_statement(*state, *sql))));
}

void db_run(Call& call) {
  auto args = parameterised(call);
  if (!args) return;
  call.settle_written(written_count(command_result(replica::run_statement(*args->state, args->sql, *args->params))));
}

void db_select(Call& call) {
  auto args = parameterised(call);
  if (!args) return;
  call.settle_written(command_result(replica::select_rows(*args->state, args->sql, *args->params)));
}

void db_close(Call& call) {
  auto state = call.state<ReplicaState>("state");
  if (!state) return;
  replica::close_database(*state);
  call.settle(respond_unit({}));
}

void db_destroy(Call& call) {
  auto state = call.state<ReplicaState>("state");
  if (!state) return;
  auto filename = call.required<std::string>("filename");
  if (!filename) return;
  auto destroyed = replica::destroy_database(*state, call.app().app_data_dir(), *filename);
  call.settle(respond_unit(command_result(std::move(destroyed))));
}

}  // namespace wendrilo::app
