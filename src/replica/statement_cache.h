#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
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

// The doors whose gate a cached text can pass, a bit each.
enum class GateDoor : std::uint8_t { run = 1, read = 2 };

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
  // The doors whose gate admitted this exact text (a bit per door). The gate's
  // verdict on a text never changes, so a call through one of them finds its
  // statement and its admission in one look; a refused text never sets one.
  std::uint8_t admitted_by = 0;

  bool admitted(GateDoor door) const { return (admitted_by & static_cast<std::uint8_t>(door)) != 0; }
  void admit(GateDoor door) { admitted_by |= static_cast<std::uint8_t>(door); }
};

// Prepared statements keyed by their exact SQL text; the least recently used
// one is finalised when a seventeenth is added. A hit only stamps its entry:
// the entries stay where they are.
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
  struct Entry {
    std::string sql;
    CachedStatement cached;
    // When it was last used, on the cache's own count.
    std::uint64_t used;
  };
  std::vector<Entry> entries_;
  std::uint64_t uses_ = 0;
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
