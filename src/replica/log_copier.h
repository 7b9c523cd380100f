#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "replica/replica_error.h"

namespace wendrilo::replica {

// Copies a shop database's write-ahead log back into the database file on a
// thread and a connection of its own. SQLite lets one connection copy the log
// while another reads and writes, so no command waits for the copy's writes
// and fsyncs (about ten milliseconds every ten sales, longer on a slow disk).
class LogCopier {
 public:
  // SQLite's own mark for its automatic checkpoint: a log this long is copied.
  static constexpr int kMarkPages = 1000;
  // A copy made beside the commands ends where the log ended when it began,
  // and the log starts over only once a copy has reached its end before the
  // next write. Commits that follow each other too closely never leave that
  // gap: a log this long is copied by the commit itself, as SQLite would.
  static constexpr int kRunawayPages = 4 * kMarkPages;

  // Opens the database file again for the copies.
  static std::expected<std::unique_ptr<LogCopier>, ReplicaError> start(const std::filesystem::path& file);
  // Stops a copy under way (what it copied stays copied) and closes.
  ~LogCopier();

  // A commit on `db` has left the log this many pages long: from the mark on,
  // the copier copies it back; from the runaway length on, the commit copies
  // it itself. Never waits for the copier.
  void note_log(sqlite3* db, int pages);

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };
  explicit LogCopier(sqlite3* db);
  void run();
  // Copies what it can of the connection's log without waiting for a lock;
  // a failure is logged, and the log still holds every page.
  static void copy(sqlite3* db);

  std::unique_ptr<sqlite3, Close> db_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  // Held through each copy: one connection's copy never meets the other's.
  std::mutex copying_;
  // Last: started once everything it uses is ready.
  std::thread thread_;
};

}  // namespace wendrilo::replica
