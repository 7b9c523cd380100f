#include "replica/connection.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "common/fatal.h"
#include "common/private_files.h"

namespace wendrilo::replica {

void Connection::Close::operator()(sqlite3* db) const {
  // Every statement is finalised by now; a refusal to close would leave the
  // file open behind an empty slot.
  if (int rc = sqlite3_close(db); rc != SQLITE_OK) {
    common::fatal(std::string("closing the shop database failed: ") + sqlite3_errstr(rc));
  }
}

namespace {

// Virtual machine steps between two looks at the clock: often enough to stop
// within a fraction of a second, rare enough to cost nothing measurable.
constexpr int kProgressSteps = 1000;

}  // namespace

Connection::Connection(sqlite3* db) : db_(db) {
  sqlite3_progress_handler(db, kProgressSteps, on_progress, clock_.get());
  bound_connection(db, *refusal_);
}

int Connection::on_commit(void* copier, sqlite3* db, const char*, int pages) {
  static_cast<LogCopier*>(copier)->note_log(db, pages);
  return SQLITE_OK;
}

[[gnu::hot]] int Connection::on_progress(void* data) {
  auto* clock = static_cast<Clock*>(data);
  if (!clock->limit) return 0;
  const auto now = std::chrono::steady_clock::now();
  if (!clock->deadline) clock->deadline = now + *clock->limit;
  if (now < *clock->deadline) return 0;
  clock->expired = true;
  return 1;
}

[[gnu::hot]] void Connection::start_clock(std::chrono::seconds limit) {
  *clock_ = Clock{std::nullopt, limit, false};
}

std::expected<Connection, ReplicaError> Connection::open(const std::filesystem::path& path) {
  constexpr int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  // Made here, private, rather than by SQLite, which would let everyone read
  // it; a file that cannot be made is left for SQLite to report.
  (void)common::make_private_file(path);
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  if (raw == nullptr) return std::unexpected(errors::DatabaseError{sqlite3_errstr(rc)});
  Connection connection(raw);
  if (rc != SQLITE_OK) return std::unexpected(connection.error());

  // A file that cannot become WAL keeps its mode: the answered row is not read.
  if (auto done = connection.run_batch("PRAGMA journal_mode=WAL"); !done) return std::unexpected(done.error());
  if (sqlite3_busy_timeout(raw, 5000) != SQLITE_OK) return std::unexpected(connection.error());
  if (auto done = connection.run_batch("PRAGMA foreign_keys=OFF"); !done) return std::unexpected(done.error());
  // Every commit is on the disk before its call answers: a sale whose receipt
  // was printed survives a power cut.
  if (auto done = connection.run_batch("PRAGMA synchronous=FULL"); !done) return std::unexpected(done.error());
  auto copier = LogCopier::start(connection.main_file());
  if (!copier) return std::unexpected(copier.error());
  connection.copier_ = std::move(*copier);
  // Installing the hook turns off the checkpoint SQLite would run inside the
  // commit that makes the log long, fsyncs and all: the copier does it.
  sqlite3_wal_hook(raw, on_commit, connection.copier_.get());
  return connection;
}

std::filesystem::path Connection::main_file() const {
  const char* name = sqlite3_db_filename(db_.get(), "main");
  return name ? std::filesystem::path(name) : std::filesystem::path();
}

ReplicaError Connection::error() const {
  if (clock_->expired && sqlite3_errcode(db_.get()) == SQLITE_INTERRUPT) {
    return errors::DatabaseError{
        fmt::format("the statement ran longer than the limit of {} s and was stopped", clock_->limit->count())};
  }
  return errors::DatabaseError{sqlite3_errmsg(db_.get())};
}

std::expected<Statement, ReplicaError> Connection::prepare(std::string_view sql, unsigned flags,
                                                                std::string_view& rest, std::string_view door) {
  *refusal_ = FunctionRefusal{door, {}};
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  // SQLite takes the length as an int; a longer text is cut to one that its
  // own length limit refuses.
  int length = static_cast<int>(std::min<std::size_t>(sql.size(), std::numeric_limits<int>::max()));
  int rc = sqlite3_prepare_v3(db_.get(), sql.data(), length, flags, &raw, &tail);
  Statement statement(raw);
  if (rc != SQLITE_OK && !refusal_->function.empty()) {
    return std::unexpected(errors::DatabaseError{function_refusal_text(*refusal_)});
  }
  if (rc != SQLITE_OK) return std::unexpected(error());
  rest = tail ? sql.substr(static_cast<std::size_t>(tail - sql.data())) : std::string_view();
  return statement;
}

template <class Visit>
std::expected<void, ReplicaError> Connection::for_each_statement(std::string_view sql, Visit visit) {
  while (!sql.empty()) {
    std::string_view rest;
    auto statement = prepare(sql, 0, rest);
    if (!statement) return std::unexpected(statement.error());
    if (*statement) {
      auto go_on = visit(statement->get());
      if (!go_on) return std::unexpected(go_on.error());
      if (!*go_on) break;
    }
    if (rest.size() == sql.size()) break;
    sql = rest;
  }
  return {};
}

std::expected<void, ReplicaError> Connection::run_batch(std::string_view sql) {
  return for_each_statement(sql, [&](sqlite3_stmt* statement) -> std::expected<bool, ReplicaError> {
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return std::unexpected(error());
    return true;
  });
}

}  // namespace wendrilo::replica
