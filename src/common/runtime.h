#pragma once

#include <functional>

namespace wendrilo::common {

using Task = std::move_only_function<void()>;

// Runs the task detached on the shared runtime: a thread pool with one worker per
// core, created on first use. Command tasks run here, never on the window's thread.
void spawn(Task task);

}  // namespace wendrilo::common
