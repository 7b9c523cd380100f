#pragma once

#include <functional>

namespace wendrilo::shell::webkitgtk {

// Runs the task on the main thread: at once when called there, else queued to
// the main loop. GTK and WebKit are touched only from there.
void on_main_thread(std::move_only_function<void()> task);

}  // namespace wendrilo::shell::webkitgtk
