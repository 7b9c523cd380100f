#pragma once

#include <functional>

namespace wendrilo::common {

using Task = std::move_only_function<void()>;

// Where a task runs, by the kind of its work, so that no kind of slow work
// starves another.
enum class Lane {
  // The shared pool, one worker per core: short work of any kind.
  shared,
  // One worker: database commands run one after another, in the order they
  // were spawned, on the one connection.
  database,
  // Blocking device work (the print spooler can take half a minute to refuse
  // a connection) on workers of its own.
  device,
};

// Runs the task detached on the lane, whose workers are created on first use.
// Command tasks run here, never on the window's thread.
void spawn(Lane lane, Task task);

// Short work on the shared pool.
void spawn(Task task);

}  // namespace wendrilo::common
