#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <type_traits>

#include "replica/connection.h"

namespace wendrilo::replica {

// The app-lifetime state of the database commands: one lock around the one
// open shop database, if any. Every command that reads or changes the slot
// holds the lock for the whole of its work on it.
class ReplicaState {
 public:
  // How long one command's statements may run before they are stopped, so that
  // an endless statement cannot hold the database for ever.
  static constexpr std::chrono::seconds kStatementLimit{30};

  explicit ReplicaState(std::chrono::seconds statement_limit = kStatementLimit) : limit_(statement_limit) {}
  // Moved only into the state registry, before any command can reach it.
  ReplicaState(ReplicaState&& other) noexcept
      : limit_(other.limit_), slot_(std::move(other.slot_)) {}

  // Runs the work on the slot under the lock, with the statement time limit
  // counted from here; a caller waits for the lock on its own thread.
  template <class Work>
  decltype(auto) with_slot(Work&& work) {
    std::lock_guard lock(mutex_);
    if (slot_) slot_->start_clock(limit_);
    return std::forward<Work>(work)(slot_);
  }

  // The same without waiting: when another holds the lock, answers an empty
  // value of the work's result (an optional) at once.
  template <class Work>
  std::invoke_result_t<Work, std::optional<Connection>&> try_with_slot(Work&& work) {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return {};
    if (slot_) slot_->start_clock(limit_);
    return std::forward<Work>(work)(slot_);
  }

  // Whether a statement has failed since the last BEGIN: a COMMIT that asks
  // for the whole transaction is refused then (the page may send it behind
  // statements whose answers it has not seen). Noted without the lock, as a
  // refusal before the lock never waits for it.
  void note_failure() { failed_since_begin_.store(true); }
  void note_begun() { failed_since_begin_.store(false); }
  bool failed_since_begin() const { return failed_since_begin_.load(); }

 private:
  std::mutex mutex_;
  std::chrono::seconds limit_;
  std::optional<Connection> slot_;
  std::atomic<bool> failed_since_begin_ = false;
};

}  // namespace wendrilo::replica
