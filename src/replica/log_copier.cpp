#include "replica/log_copier.h"

#include <pthread.h>

#include <string>

#include "common/log.h"

namespace wendrilo::replica {

std::expected<std::unique_ptr<LogCopier>, ReplicaError> LogCopier::start(const std::filesystem::path& file) {
  constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  std::unique_ptr<sqlite3, Close> db(raw);
  if (rc != SQLITE_OK) {
    return std::unexpected(errors::DatabaseError{std::string("cannot open the shop database for copying its log: ") +
                                                 (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc))});
  }
  // The copies sync as the commands' connection would have synced them.
  if (sqlite3_exec(raw, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return std::unexpected(errors::DatabaseError{std::string("cannot set up the shop database's log copies: ") +
                                                 sqlite3_errmsg(raw)});
  }
  return std::unique_ptr<LogCopier>(new LogCopier(db.release()));
}

LogCopier::LogCopier(sqlite3* db) : db_(db), thread_([this] { run(); }) {}

LogCopier::~LogCopier() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  sqlite3_interrupt(db_.get());
  wake_.notify_one();
  thread_.join();
}

void LogCopier::note_log(sqlite3* db, int pages) {
  if (pages < kMarkPages) return;
  if (pages >= kRunawayPages) {
    // After the copier's copy under way, if any: a copy that met it would
    // give up, and the log would grow on.
    std::lock_guard held(copying_);
    return copy(db);
  }
  {
    std::lock_guard lock(mutex_);
    due_ = true;
  }
  wake_.notify_one();
}

void LogCopier::run() {
  pthread_setname_np(pthread_self(), "wendrilo-wal");
  while (true) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || due_; });
      if (stopping_) return;
      due_ = false;
    }
    std::lock_guard held(copying_);
    copy(db_.get());
  }
}

void LogCopier::copy(sqlite3* db) {
  const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  // Busy (another connection is copying) is not a failure: the next commit
  // finds the log long and asks again. Interrupted: the copier is closing.
  if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_INTERRUPT) {
    common::log_line(std::string("copying the shop database's log back failed: ") + sqlite3_errmsg(db));
  }
}

}  // namespace wendrilo::replica
