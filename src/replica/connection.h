#pragma once

#include <sqlite3.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "replica/connection_bounds.h"
#include "replica/log_copier.h"
#include "replica/replica_error.h"
#include "replica/statement_cache.h"

namespace wendrilo::replica {

// SQLite's connection to one shop database with its statement cache. Not
// thread-safe: ReplicaState's lock serialises every use.
class Connection {
 public:
  // Opens the file read-write (created when missing) and configures it. A
  // connection that fails on the way is closed again.
  static std::expected<Connection, ReplicaError> open(const std::filesystem::path& path);

  sqlite3* handle() const { return db_.get(); }
  StatementCache& cache() { return cache_; }
  // The main database's file, as SQLite resolved it.
  std::filesystem::path main_file() const;

  // DATABASE_ERROR with SQLite's message for the connection's last failure, or
  // with the time limit's text when the limit stopped it.
  ReplicaError error() const;

  // Gives the work that follows this long: a statement still running then,
  // exec included, is interrupted (a write inside a transaction rolls it back).
  // The time is counted from the work's first look at the clock, a thousand
  // virtual machine steps in: most commands end before that and never read it.
  void start_clock(std::chrono::seconds limit);

  // Prepares the text's first statement (null when the text holds none);
  // `rest` is set to the text after it. A statement naming a refused function
  // fails with the refusal text of the door it came through.
  std::expected<Statement, ReplicaError> prepare(std::string_view sql, unsigned flags, std::string_view& rest,
                                                 std::string_view door = {});
  // Runs each statement of the text, stepping it once; a row it answers is not read.
  std::expected<void, ReplicaError> run_batch(std::string_view sql);

  // Why the page's statements are held back until it sends its ROLLBACK: a
  // failed statement ended its open transaction (SQLite rolls it back itself
  // on an interrupt, a full disk, ...).
  enum class Hold { none, transaction_lost };
  Hold hold() const { return hold_; }
  void set_hold(Hold hold) { hold_ = hold; }

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  // Where the progress handler looks; on the heap, as the connection moves.
  struct Clock {
    // None until the work's first look at the clock.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // None until work is first given a limit: nothing is stopped before that.
    std::optional<std::chrono::seconds> limit;
    bool expired = false;
  };
  explicit Connection(sqlite3* db);
  static int on_progress(void* clock);
  static int on_commit(void* copier, sqlite3* db, const char* schema, int pages);

  // Prepares each statement of the text in turn and hands it to `visit`, which
  // answers whether to go on.
  template <class Visit>
  std::expected<void, ReplicaError> for_each_statement(std::string_view sql, Visit visit);

  // Declared first, destroyed last: the cached statements are finalised before
  // the connection closes.
  std::unique_ptr<Clock> clock_ = std::make_unique<Clock>();
  // Where the authorizer notes a refusal; on the heap, as the connection moves.
  std::unique_ptr<FunctionRefusal> refusal_ = std::make_unique<FunctionRefusal>();
  std::unique_ptr<sqlite3, Close> db_;
  StatementCache cache_;
  Hold hold_ = Hold::none;
  // Closed before the connection is: the last connection to go copies what
  // is left of the log and removes it.
  std::unique_ptr<LogCopier> copier_;
};

}  // namespace wendrilo::replica
