#pragma once

#include <mutex>
#include <optional>

#include "replica/connection.h"

namespace wendrilo::replica {

// The app-lifetime state of the database commands: one lock around the one
// open shop database, if any. Every command that reads or changes the slot
// holds the lock for the whole of its work on it.
class ReplicaState {
 public:
  ReplicaState() = default;
  // Moved only into the state registry, before any command can reach it.
  ReplicaState(ReplicaState&& other) noexcept : slot_(std::move(other.slot_)) {}

  // Runs the work on the slot under the lock; a caller waits for the lock on
  // its own thread.
  template <class Work>
  decltype(auto) with_slot(Work&& work) {
    std::lock_guard lock(mutex_);
    return std::forward<Work>(work)(slot_);
  }

 private:
  std::mutex mutex_;
  std::optional<Connection> slot_;
};

}  // namespace wendrilo::replica
