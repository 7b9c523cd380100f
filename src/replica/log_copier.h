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

  // The log holds this many pages after a commit: from the mark on, copies it
  // back. Never waits for a copy.
  void note_log(int pages);

  // Copies what it can of the connection's log without waiting for a lock;
  // a failure is logged, and the log still holds every page.
  static void copy(sqlite3* db);

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };
  explicit LogCopier(sqlite3* db);
  void run();

  std::unique_ptr<sqlite3, Close> db_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  // Last: started once everything it uses is ready.
  std::thread thread_;
};

}  // namespace wendrilo::replica
