/*
 * Prepares, binds and steps SQLite statements on the relay buffer's single connection.
 * run_statement either prepares a fresh statement for one run, or looks the SQL text up in the
 * buffer's statement cache and prepares and inserts it on a miss. Both paths then go through
 * bind_all and step_all, which calls the row callback once per result row. in_transaction wraps a
 * callback in BEGIN DEFERRED and COMMIT, and rolls back on any error from the work or the commit.
 */
#include "lan/hub/relay_statements.h"

#include <fmt/format.h>

namespace wendrilo::lan::hub {

namespace {

std::expected<void, std::string> bind_all(sqlite3* db, sqlite3_stmt* statement, std::span<const RelayValue> parameters) {
  const int expected = sqlite3_bind_parameter_count(statement);
  // A count mismatch fails before anything is bound; for example, a statement using ?1 and ?2 that
  // is given three values reports "the statement takes 2 parameters, 3 were given".
  if (expected != static_cast<int>(parameters.size())) {
    return std::unexpected(fmt::format("the statement takes {} parameters, {} were given", expected, parameters.size()));
  }
  for (int i = 0; i < expected; ++i) {
    const auto& value = parameters[static_cast<std::size_t>(i)];
    // SQLite parameters are 1-based, hence i + 1; SQLITE_TRANSIENT makes SQLite copy the text, so
    // the caller's strings need not outlive the bind.
    const int bound = std::holds_alternative<std::string>(value)
                          ? sqlite3_bind_text(statement, i + 1, std::get<std::string>(value).data(),
                                              static_cast<int>(std::get<std::string>(value).size()), SQLITE_TRANSIENT)
                          : sqlite3_bind_int64(statement, i + 1, std::get<std::int64_t>(value));
    if (bound != SQLITE_OK) return std::unexpected(std::string(sqlite3_errmsg(db)));
  }
  return {};
}

std::expected<void, std::string> step_all(sqlite3* db, sqlite3_stmt* statement,
                                          const std::function<std::expected<void, std::string>(sqlite3_stmt*)>& row) {
  for (;;) {
    const int stepped = sqlite3_step(statement);
    if (stepped == SQLITE_DONE) return {};
    // Any result other than ROW or DONE, such as busy, constraint or I/O errors, ends the run with
    // the connection's message.
    if (stepped != SQLITE_ROW) return std::unexpected(std::string(sqlite3_errmsg(db)));
    if (row) {
      // With an empty callback every row is still stepped, so statements without results run to
      // completion.
      if (auto read = row(statement); !read) return read;
    }
  }
}

std::expected<replica::Statement, std::string> prepare(sqlite3* db, std::string_view sql, Caching caching) {
  sqlite3_stmt* raw = nullptr;
  // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused, which matches keeping it
  // in the cache.
  const unsigned flags = caching == Caching::cached ? SQLITE_PREPARE_PERSISTENT : 0;
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &raw, nullptr) !=
      SQLITE_OK) {
    return std::unexpected(std::string(sqlite3_errmsg(db)));
  }
  // Prepare succeeds with a null statement when the text holds no SQL, for instance only
  // whitespace or a comment, so that case is turned into an error here.
  if (raw == nullptr) return std::unexpected(std::string("the text holds no statement"));
  return replica::Statement(raw);
}

}  // namespace

std::expected<void, std::string> run_statement(RelayBuffer& buffer, std::string_view sql,
                                               std::span<const RelayValue> parameters, Caching caching,
                                               const std::function<std::expected<void, std::string>(sqlite3_stmt*)>& row) {
  sqlite3* db = buffer.handle();
  if (caching == Caching::fresh) {
    auto statement = prepare(db, sql, caching);
    if (!statement) return std::unexpected(statement.error());
    if (auto bound = bind_all(db, statement->get(), parameters); !bound) return bound;
    return step_all(db, statement->get(), row);
  }
  replica::CachedStatement* cached = buffer.cache().find(sql);
  // On a miss the statement is prepared once and moved into the cache; later runs of the same text
  // reuse it without preparing again.
  if (cached == nullptr) {
    auto prepared = prepare(db, sql, caching);
    if (!prepared) return std::unexpected(prepared.error());
    cached = buffer.cache().insert(std::string(sql), std::move(*prepared));
  }
  sqlite3_stmt* statement = cached->statement.get();
  // The lease is held for the rest of the call, while the shared cached statement is bound and
  // stepped.
  replica::StatementLease lease(statement);
  if (auto bound = bind_all(db, statement, parameters); !bound) return bound;
  return step_all(db, statement, row);
}

std::expected<std::string, std::string> text_column(sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) != SQLITE_TEXT) {
    return std::unexpected(fmt::format("column {} does not hold text", column));
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

std::expected<void, std::string> in_transaction(RelayBuffer& buffer,
                                                const std::function<std::expected<void, std::string>()>& work) {
  sqlite3* db = buffer.handle();
  if (sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return std::unexpected(std::string(sqlite3_errmsg(db)));
  }
  auto done = work();
  // COMMIT is attempted only when the work succeeded; if COMMIT fails, its error replaces the
  // success so that the rollback below runs.
  if (done && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    done = std::unexpected(std::string(sqlite3_errmsg(db)));
  }
  // The rollback's own result is ignored; the caller always sees the error from the work or from
  // the commit.
  if (!done) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return done;
}

}  // namespace wendrilo::lan::hub
