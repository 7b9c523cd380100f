#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "replica/row_layout.h"

namespace wendrilo::replica {

struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// A prepared statement with what was read off it once.
struct CachedStatement {
  Statement statement;
  // A select's row layout, read at a first row. The column names are fixed
  // by a prepare, so it holds while SQLite's count of its re-prepares (a
  // schema change, an expired statement) stays what it was then.
  std::optional<RowLayout> layout;
  int layout_prepares = 0;
  // The length of its last answer, which the next one is likely to match.
  std::size_t answer_bytes = 0;
};

// Prepared statements keyed by their exact SQL text; the least recently used
// one is finalised when a seventeenth is added.
class StatementCache {
 public:
  static constexpr std::size_t CAPACITY = 16;

  // The cached statement for the text, now the most recently used; null on a miss.
  CachedStatement* find(std::string_view sql);
  // Adds the statement as the most recently used and answers its entry.
  // An entry answered holds until the cache is next changed.
  CachedStatement* insert(std::string sql, Statement statement);

  std::size_t size() const { return entries_.size(); }

 private:
  // Least recently used first.
  std::vector<std::pair<std::string, CachedStatement>> entries_;
};

// A cached statement in use: on every way out it is reset, ready for the next
// caller. Its bindings stay until that caller binds its own: SQLite reads them
// only in a step, and every caller binds each parameter before it steps (a
// list of any other length is refused first), so a value left from an earlier
// call, or a text of arguments since freed, is never read.
class StatementLease {
 public:
  explicit StatementLease(sqlite3_stmt* statement) : statement_(statement) {}
  StatementLease(const StatementLease&) = delete;
  StatementLease& operator=(const StatementLease&) = delete;
  ~StatementLease() { sqlite3_reset(statement_); }

 private:
  sqlite3_stmt* statement_;
};

}  // namespace wendrilo::replica
