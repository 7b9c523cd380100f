#include "replica/execution.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "replica/gate.h"
#include "replica/keywords.h"
#include "replica/row_layout.h"

namespace wendrilo::replica {

namespace {

using errors::DatabaseError;

// The cached statement for a text the door's gate has admitted, prepared on a
// miss and marked as admitted by the door; null when the text holds no
// statement at all.
std::expected<CachedStatement*, ReplicaError> checkout(Connection& connection, std::string_view sql, GateDoor door) {
  CachedStatement* cached = connection.cache().find(sql);
  if (cached == nullptr) {
    std::string_view rest;
    auto prepared =
        connection.prepare(sql, SQLITE_PREPARE_PERSISTENT, rest, door == GateDoor::run ? RUN_DOOR : SELECT_DOOR);
    if (!prepared) return std::unexpected(prepared.error());
    if (!*prepared) return nullptr;
    if (holds_statement(rest)) return std::unexpected(DatabaseError{"Multiple statements provided"});
    cached = connection.cache().insert(std::string(sql), std::move(*prepared));
  }
  cached->admit(door);
  return cached;
}

// The statement commands' path is marked hot through the program: the linker
// packs what is so marked together, so a call's own code spans a few pages
// beside SQLite's, not pages across the program, and pushes less of SQLite's
// code out of the caches.
[[gnu::hot]] std::expected<void, ReplicaError> bind_all(Connection& connection, sqlite3_stmt* statement,
                                           const BoundValues& values) {
  auto needed = static_cast<std::size_t>(sqlite3_bind_parameter_count(statement));
  for (std::size_t i = 0; i < values.size && i < needed; ++i) {
    if (values.bind(values.values, statement, static_cast<int>(i + 1), i) != SQLITE_OK) {
      return std::unexpected(connection.error());
    }
  }
  if (values.size != needed) {
    return std::unexpected(DatabaseError{
        fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", values.size, needed)});
  }
  return {};
}

constexpr std::size_t kReservedAnswerBytes = std::size_t{64} << 10;

// The cached statement's row layout, read again when SQLite has prepared the
// statement again since (its first step does that for a table that changed
// shape, columns and all).
[[gnu::hot]] const RowLayout& current_layout(CachedStatement& cached) {
  const int prepares = sqlite3_stmt_status(cached.statement.get(), SQLITE_STMTSTATUS_REPREPARE, 0);
  if (!cached.layout || cached.layout_prepares != prepares) {
    cached.layout = row_layout(cached.statement.get());
    cached.layout_prepares = prepares;
  }
  return *cached.layout;
}

// Steps a checked-out statement to its end, writing the rows straight to the
// answer's text: an array of objects whose members are in the layout's order.
[[gnu::hot]] std::expected<std::string, ReplicaError> step_rows(Connection& connection, CachedStatement& cached,
                                                   const BoundValues& values) {
  sqlite3_stmt* statement = cached.statement.get();
  StatementLease lease(statement);
  if (auto bound = bind_all(connection, statement, values); !bound) return std::unexpected(bound.error());
  // The layout is taken at the first row, after any re-prepare of the first step.
  const RowLayout* layout = nullptr;
  // Each column is read from SQLite once, then measured and written: in
  // place, or from its text rendered apart into `rendered` (from, bytes).
  struct Cell {
    Column column;
    bool in_place = true;
    std::size_t from = 0;
    std::size_t bytes = 0;
  };
  std::vector<Cell> row;
  std::string rendered;
  std::string rows;
  // Room for what the statement answered last time, up to where growing the
  // text as it goes costs little beside the rows themselves.
  rows.reserve(std::min(cached.answer_bytes, kReservedAnswerBytes));
  rows += '[';
  std::size_t answer_bytes = 2;
  for (;;) {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return std::unexpected(connection.error());
    const bool first = rows.size() == 1;
    if (first) {
      layout = &current_layout(cached);
      row.resize(layout->members.size());
    }
    answer_bytes += layout->fixed_bytes;
    for (std::size_t i = 0; i < row.size(); ++i) {
      row[i].column = read_column(statement, layout->members[i].second);
      answer_bytes += column_json_size(row[i].column);
    }
    // Refused on its measure, before any of the row is written.
    if (answer_bytes > kMaxAnswerBytes) {
      return std::unexpected(
          DatabaseError{"the answer would be larger than 64 MiB of JSON: read fewer rows or smaller values"});
    }
    // The row's room: its members' openings, its braces and the comma before it.
    std::size_t room = layout->fixed_bytes + 2;
    rendered.clear();
    for (Cell& cell : row) {
      cell.in_place = written_in_place(cell.column);
      if (cell.in_place) {
        room += column_json_size(cell.column);
      } else {
        cell.from = rendered.size();
        render_column_json(rendered, cell.column);
        cell.bytes = rendered.size() - cell.from;
        room += cell.bytes;
      }
    }
    const std::size_t at = rows.size();
    rows.resize_and_overwrite(at + room, [&](char* text, std::size_t) {
      char* out = text + at;
      if (!first) *out++ = ',';
      *out++ = '{';
      for (std::size_t i = 0; i < row.size(); ++i) {
        const std::string& opening = layout->members[i].first;
        out = std::copy(opening.begin(), opening.end(), out);
        const Cell& cell = row[i];
        out = cell.in_place ? write_column_json(out, cell.column)
                            : std::copy_n(rendered.data() + cell.from, cell.bytes, out);
      }
      *out++ = '}';
      return static_cast<std::size_t>(out - text);
    });
  }
  rows += ']';
  cached.answer_bytes = rows.size();
  return rows;
}

// A statement SQLite reports read-only runs as it is. Any other runs inside
// the read window, so a write sent through the read door fails there. The
// window's switches expire every prepared statement on the connection, which
// is why it is opened only where it is needed.
[[gnu::hot]] std::expected<std::string, ReplicaError> read_rows(Connection& connection, CachedStatement& cached,
                                                   const BoundValues& values) {
  if (sqlite3_stmt_readonly(cached.statement.get())) return step_rows(connection, cached, values);
  if (auto opened = connection.run_batch("PRAGMA query_only = 1"); !opened) return std::unexpected(opened.error());
  auto rows = step_rows(connection, cached, values);
  close_read_window(connection);
  return rows;
}

// Statements the page sent after one whose failure ended its transaction would
// each commit on their own; they are refused until its ROLLBACK arrives, so a
// transaction is never partly written. What writes nothing (a read, a COMMIT,
// which SQLite refuses once no transaction is open) still runs.
//
// (The statements the page sends behind its BEGIN without waiting for its
// answer travel in the BEGIN's own batch, which stops at its first failure:
// after a failed BEGIN none of them runs, and there is nothing to roll back.)
using Hold = Connection::Hold;

[[gnu::hot]] std::expected<void, ReplicaError> refuse_held(const Connection& connection, bool writes_nothing) {
  if (connection.hold() == Hold::none || writes_nothing) return {};
  return std::unexpected(DatabaseError{
      "the open transaction was rolled back by a failed statement; nothing is written until the page's ROLLBACK"});
}

// Runs one statement's work and notes when its failure ended the open transaction.
template <class Work>
auto watching_transaction(Connection& connection, Work&& work) {
  const bool open_before = sqlite3_get_autocommit(connection.handle()) == 0;
  auto result = std::forward<Work>(work)();
  if (!result && open_before && sqlite3_get_autocommit(connection.handle()) != 0) {
    connection.set_hold(Hold::transaction_lost);
  }
  return result;
}

// A failed statement is noted, for a COMMIT that asks for the whole
// transaction; refusals before the lock count as much as SQLite's.
template <class T>
std::expected<T, ReplicaError> noted(ReplicaState& state, std::expected<T, ReplicaError> result) {
  if (!result) [[unlikely]] state.note_failure();
  return result;
}

// The page's ROLLBACK closes the lost transaction; a BEGIN starts afresh (a
// page reloaded before its ROLLBACK could send one).
bool settles_lost_transaction(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  if (words[0] == "BEGIN") return true;
  return words[0] == "ROLLBACK" && std::ranges::find(words, "TO") == words.end();
}

// A COMMIT writes nothing once no transaction is open: it runs, and SQLite's
// own refusal tells the page its transaction did not commit.
bool ends_transaction(const std::vector<std::string>& words) {
  return !words.empty() && (words[0] == "COMMIT" || words[0] == "END");
}

// Prepares and steps the one statement of an exec.
std::expected<void, ReplicaError> run_exec(Connection& connection, std::string_view sql) {
  std::string_view rest;
  auto statement = connection.prepare(sql, 0, rest, EXEC_DOOR);
  if (!statement) return std::unexpected(statement.error());
  if (holds_statement(rest)) {
    return std::unexpected(
        DatabaseError{fmt::format("statement not allowed on {}: it carries more than one statement", EXEC_DOOR)});
  }
  if (!*statement) return {};
  return watching_transaction(connection, [&]() -> std::expected<void, ReplicaError> {
    int rc = sqlite3_step(statement->get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return std::unexpected(connection.error());
    return {};
  });
}

}  // namespace

std::expected<void, ReplicaError> exec_statement(ReplicaState& state, std::string_view sql, bool whole_only) {
  if (auto admitted = admit_statement(EXEC_DOOR, EXEC_SHAPES, sql); !admitted) return noted(state, admitted);
  return noted(state, state.with_slot([&](std::optional<Connection>& slot) -> std::expected<void, ReplicaError> {
    if (!slot) return std::unexpected(errors::DatabaseNotOpen{});
    const auto words = leading_keywords(sql, 3);
    if (whole_only && !ends_transaction(words)) {
      return std::unexpected(DatabaseError{"only a COMMIT can ask for the whole transaction"});
    }
    if (settles_lost_transaction(words)) {
      slot->set_hold(Hold::none);
    } else if (auto refused = refuse_held(*slot, ends_transaction(words)); !refused) {
      return refused;
    }
    if (whole_only && state.failed_since_begin()) {
      return std::unexpected(DatabaseError{
          "a statement of the transaction failed, so it is not committed; it waits for the page's ROLLBACK"});
    }
    const bool begins = !words.empty() && words[0] == "BEGIN";
    auto ran = run_exec(*slot, sql);
    if (ran && begins) state.note_begun();
    return ran;
  }));
}

namespace {

// Binds and runs a cached write; answers the rows it changed.
[[gnu::hot]] std::expected<std::uint64_t, ReplicaError> run_cached(Connection& connection, CachedStatement& cached,
                                                      const BoundValues& values) {
  sqlite3_stmt* statement = cached.statement.get();
  StatementLease lease(statement);
  if (auto bound = bind_all(connection, statement, values); !bound) return std::unexpected(bound.error());
  // A statement that answers rows (RETURNING) makes its changes in its first
  // step; refusing it before that step keeps a failed call from writing.
  if (sqlite3_column_count(statement) > 0) [[unlikely]] {
    return std::unexpected(DatabaseError{"Execute returned results - did you mean to call query?"});
  }
  return watching_transaction(connection, [&]() -> std::expected<std::uint64_t, ReplicaError> {
    if (sqlite3_step(statement) != SQLITE_DONE) [[unlikely]] return std::unexpected(connection.error());
    return static_cast<std::uint64_t>(sqlite3_changes64(connection.handle()));
  });
}

// A statement command's door: the bit its gate's admissions set on a cached
// statement, and whether what it runs writes nothing (the held transaction's
// question).
struct Door {
  GateDoor gate;
  bool writes_nothing;
};
constexpr Door kRunDoor{GateDoor::run, false};
constexpr Door kReadDoor{GateDoor::read, true};

template <class Work>
using Answer = std::invoke_result_t<Work&, Connection&, CachedStatement&>;

// The work on the text's cached statement, run at once when the door's gate
// admitted the text before; empty when the text must pass the gate first, or
// when another call holds the lock (the gate runs before any wait for it, so a
// refused text never waits).
template <class Work>
[[gnu::hot]] std::optional<Answer<Work>> run_if_admitted(ReplicaState& state, Door door, std::string_view sql, Work work) {
  return state.try_with_slot([&](std::optional<Connection>& slot) -> std::optional<Answer<Work>> {
    if (!slot) return std::nullopt;
    CachedStatement* cached = slot->cache().find(sql);
    if (cached == nullptr || !cached->admitted(door.gate)) return std::nullopt;
    if (auto refused = refuse_held(*slot, door.writes_nothing); !refused) return std::unexpected(refused.error());
    return work(*slot, *cached);
  });
}

// The work on the cached statement of a text the door's gate has just
// admitted, under the lock; `empty` answers a text that holds no statement.
template <class Work>
Answer<Work> run_admitted(ReplicaState& state, Door door, std::string_view sql, typename Answer<Work>::value_type empty,
                          Work work) {
  return state.with_slot([&](std::optional<Connection>& slot) -> Answer<Work> {
    if (!slot) return std::unexpected(errors::DatabaseNotOpen{});
    if (auto refused = refuse_held(*slot, door.writes_nothing); !refused) return std::unexpected(refused.error());
    auto cached = checkout(*slot, sql, door.gate);
    if (!cached) return std::unexpected(cached.error());
    if (*cached == nullptr) return empty;
    return work(*slot, **cached);
  });
}

// The work on the text's statement for a caller whose values are ready: at once
// when the door admitted the text before, else after its gate (`admit`), which
// runs before any wait for the lock.
template <class Work, class Admit>
[[gnu::hot]] Answer<Work> through_door(ReplicaState& state, Door door, std::string_view sql, typename Answer<Work>::value_type empty,
                          Work work, Admit admit) {
  if (auto done = run_if_admitted(state, door, sql, work)) return std::move(*done);
  if (auto admitted = admit(); !admitted) return std::unexpected(admitted.error());
  return run_admitted(state, door, sql, std::move(empty), work);
}

auto run_with(const BoundValues& values) {
  return [&values](Connection& connection, CachedStatement& cached) { return run_cached(connection, cached, values); };
}

auto read_with(const BoundValues& values) {
  return [&values](Connection& connection, CachedStatement& cached) { return read_rows(connection, cached, values); };
}

}  // namespace

std::expected<std::uint64_t, ReplicaError> run_statement(ReplicaState& state, std::string_view sql,
                                                         const Params& params) {
  return noted(state, [&]() -> std::expected<std::uint64_t, ReplicaError> {
    if (auto admitted = admit_statement(RUN_DOOR, RUN_SHAPES, sql); !admitted) return std::unexpected(admitted.error());
    auto values = values_from_params(params);
    if (!values) return std::unexpected(values.error());
    return run_admitted(state, kRunDoor, sql, 0, run_with(bound_values(*values)));
  }());
}

[[gnu::hot]] std::expected<std::uint64_t, ReplicaError> run_statement(ReplicaState& state, std::string_view sql,
                                                                      const BoundValues& values) {
  return noted(state, through_door(state, kRunDoor, sql, 0, run_with(values),
                                   [&] { return admit_statement(RUN_DOOR, RUN_SHAPES, sql); }));
}

std::expected<std::string, ReplicaError> select_rows(ReplicaState& state, std::string_view sql, const Params& params) {
  return noted(state, [&]() -> std::expected<std::string, ReplicaError> {
    if (auto admitted = admit_read(sql); !admitted) return std::unexpected(admitted.error());
    auto values = values_from_params(params);
    if (!values) return std::unexpected(values.error());
    return run_admitted(state, kReadDoor, sql, "[]", read_with(bound_values(*values)));
  }());
}

[[gnu::hot]] std::expected<std::string, ReplicaError> select_rows(ReplicaState& state, std::string_view sql,
                                                                  const BoundValues& values) {
  return noted(state, through_door(state, kReadDoor, sql, "[]", read_with(values), [&] { return admit_read(sql); }));
}

void close_read_window(Connection& connection) {
  (void)connection.run_batch("PRAGMA query_only = 0");
  (void)connection.run_batch("PRAGMA writable_schema = 0");
}

}  // namespace wendrilo::replica
