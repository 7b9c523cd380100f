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

struct Parameterised {
  ReplicaState* state;
  std::string_view sql;
  const Params* params;
};

// The state and arguments of run and select; empty once the call is rejected.
// A statement refused for its arguments failed as much as one SQLite refused.
std::optional<Parameterised> parameterised(Call& call) {
  auto* state = call.borrowed_state<ReplicaState>("state");
  if (!state) return std::nullopt;
  auto sql = call.required<std::string_view>("sql");
  auto params = sql ? call.required<const Params*>("params") : std::nullopt;
  if (!params) {
    state->note_failure();
    return std::nullopt;
  }
  return Parameterised{state, *sql, *params};
}

// Parameters the bridge read apart are scalars, which bind as their JSON
// values would; a text is a view of the arguments' characters. Each is bound
// from the arguments as it is read.
[[gnu::hot]] int bind_read_apart(const void* from, sqlite3_stmt* statement, int position, std::size_t index) {
  const auto& args = *static_cast<const shell::StatementArgs*>(from);
  struct Bind {
    int operator()(std::nullptr_t) const { return sqlite3_bind_null(statement, position); }
    int operator()(bool value) const { return sqlite3_bind_int64(statement, position, value ? 1 : 0); }
    int operator()(std::int64_t value) const { return sqlite3_bind_int64(statement, position, value); }
    int operator()(std::uint64_t value) const { return replica::bind_unsigned(statement, position, value); }
    int operator()(double value) const { return sqlite3_bind_double(statement, position, value); }
    int operator()(shell::StatementArgs::Text text) const { return replica::bind_text(statement, position, args.text(text)); }
    const shell::StatementArgs& args;
    sqlite3_stmt* statement;
    int position;
  };
  return std::visit(Bind{args, statement, position}, args.params[index]);
}

replica::BoundValues values_of(const shell::StatementArgs& args) { return {args.params.size(), &args, bind_read_apart}; }

// Runs the statement command's work on its arguments, in whichever form they came.
template <class Work>
void with_statement(Call& call, Work work) {
  if (const auto* statement = call.statement()) {
    auto* state = call.borrowed_state<ReplicaState>("state");
    if (!state) return;
    return work(*state, statement->sql(), values_of(*statement));
  }
  auto args = parameterised(call);
  if (!args) return;
  work(*args->state, args->sql, *args->params);
}

}  // namespace

void db_open(Call& call) {
  auto* state = call.borrowed_state<ReplicaState>("state");
  if (!state) return;
  auto filename = call.required<std::string>("filename");
  if (!filename) return;
  auto path = replica::open_database(*state, call.app().app_data_dir(), *filename);
  call.settle(respond_text(command_result(std::move(path))));
}

void db_exec(Call& call) {
  auto* state = call.borrowed_state<ReplicaState>("state");
  if (!state) return;
  auto sql = call.required<std::string_view>("sql");
  auto whole = sql ? call.optional<bool>("whole") : std::nullopt;
  if (!whole) {
    state->note_failure();
    return;
  }
  call.settle(respond_unit(command_result(replica::exec_statement(*state, *sql, whole->value_or(false)))));
}

[[gnu::hot]] void db_run(Call& call) {
  with_statement(call, [&](ReplicaState& state, std::string_view sql, const auto& params) {
    call.settle_count(command_result(replica::run_statement(state, sql, params)));
  });
}

[[gnu::hot]] void db_select(Call& call) {
  with_statement(call, [&](ReplicaState& state, std::string_view sql, const auto& params) {
    call.settle_written(command_result(replica::select_rows(state, sql, params)));
  });
}

void db_close(Call& call) {
  auto* state = call.borrowed_state<ReplicaState>("state");
  if (!state) return;
  replica::close_database(*state);
  call.settle(respond_unit({}));
}

void db_destroy(Call& call) {
  auto* state = call.borrowed_state<ReplicaState>("state");
  if (!state) return;
  auto filename = call.required<std::string>("filename");
  if (!filename) return;
  auto destroyed = replica::destroy_database(*state, call.app().app_data_dir(), *filename);
  call.settle(respond_unit(command_result(std::move(destroyed))));
}

}  // namespace wendrilo::app
