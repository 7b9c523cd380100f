#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wendrilo::replica {

struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Prepared statements keyed by their exact SQL text; the least recently used
// one is finalised when a seventeenth is added.
class StatementCache {
 public:
  static constexpr std::size_t CAPACITY = 16;

  // The cached statement for the text, now the most recently used; null on a miss.
  sqlite3_stmt* find(std::string_view sql);
  // Adds the statement as the most recently used and answers it.
  sqlite3_stmt* insert(std::string sql, Statement statement);

  std::size_t size() const { return entries_.size(); }

 private:
  // Least recently used first.
  std::vector<std::pair<std::string, Statement>> entries_;
};

// A cached statement in use: on every way out it is reset and its bindings
// cleared, ready for the next caller.
class StatementLease {
 public:
  explicit StatementLease(sqlite3_stmt* statement) : statement_(statement) {}
  StatementLease(const StatementLease&) = delete;
  StatementLease& operator=(const StatementLease&) = delete;
  ~StatementLease() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

 private:
  sqlite3_stmt* statement_;
};

}  // namespace wendrilo::replica
