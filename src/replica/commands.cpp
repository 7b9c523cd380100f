/*
 * Gives the replica's database commands their work: each takes the shared ReplicaState and its
 * named arguments from the call, stops as soon as one is missing, hands the work to database_files
 * or execution, and settles the call with the answer through a respond_ helper. The run and select
 * commands share parameterised, which also takes the SQL text and the params array; the other
 * commands read their own arguments. The Decode specialisation is what call.required<Params> uses
 * to read the params argument.
 */
#include "replica/commands.h"

#include "replica/database_files.h"
#include "replica/execution.h"

namespace wendrilo::app {

// The statement commands' parameters: a JSON array; its elements are
// converted later, so that a bad element answers UNSUPPORTED_PARAMETER.
template <>
struct Decode<replica::Params> {
  static std::expected<replica::Params, std::string> from(const common::ordered_json& v) {
    // Any value that is not an array, an object or null included, is refused here with a mismatch
    // text asking for "a sequence".
    if (!v.is_array()) return std::unexpected(describe_mismatch(v, "a sequence"));
    return v.get_ref<const replica::Params&>();
  }
};

}  // namespace wendrilo::app

namespace wendrilo::replica {

namespace {

struct StatementArgs {
  std::shared_ptr<ReplicaState> state;
  std::string sql;
  Params params;
};

// The state and arguments of run and select; empty once the call is rejected.
std::optional<StatementArgs> parameterised(app::Call& call) {
  // The arguments are read in order, state first, so a call missing several of them is rejected
  // for the first one.
  auto state = call.state<ReplicaState>("state");
  if (!state) return std::nullopt;
  auto sql = call.required<std::string>("sql");
  if (!sql) return std::nullopt;
  auto params = call.required<Params>("params");
  if (!params) return std::nullopt;
  return StatementArgs{std::move(state), std::move(*sql), std::move(*params)};
}

}  // namespace

void db_open(app::Call& call) {
  auto state = call.state<ReplicaState>("state");
  if (!state) return;
  auto filename = call.required<std::string>("filename");
  if (!filename) return;
  // The answer is the resolved path as text, so the page learns where the file lies in the data
  // directory.
  call.settle(app::respond_text(open_database(*state, call.app().app_data_dir(), *filename)));
}

void db_exec(app::Call& call) {
  auto state = call.state<ReplicaState>("state");
  if (!state) return;
  auto sql = call.required<std::string>("sql");
  if (!sql) return;
  call.settle(app::respond_unit(exec_statement(*state, *sql)));
}

void db_run(app::Call& call) {
  auto args = parameterised(call);
  if (!args) return;
  // Answers the number of rows the statement changed.
  call.settle(app::respond_count(run_statement(*args->state, args->sql, args->params)));
}

void db_select(app::Call& call) {
  auto args = parameterised(call);
  if (!args) return;
  // Answers the rows as JSON array text, "[]" when the SQL holds no statement.
  call.settle(app::respond_json(select_rows(*args->state, args->sql, args->params)));
}

void db_close(app::Call& call) {
  auto state = call.state<ReplicaState>("state");
  if (!state) return;
  close_database(*state);
  // Closing cannot fail, so the call always settles with an empty answer.
  call.settle(app::respond_unit({}));
}

void db_destroy(app::Call& call) {
  auto state = call.state<ReplicaState>("state");
  if (!state) return;
  auto filename = call.required<std::string>("filename");
  if (!filename) return;
  call.settle(app::respond_unit(destroy_database(*state, call.app().app_data_dir(), *filename)));
}

}  // namespace wendrilo::replica
