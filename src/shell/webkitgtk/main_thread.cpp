/*
 * Hands a move-only task to GLib's default main context, which frees the heap copy through
 * free_task after it runs.
 */
#include "shell/webkitgtk/main_thread.h"

#include <glib.h>

namespace wendrilo::shell::webkitgtk {

namespace {

using Task = std::move_only_function<void()>;

gboolean run_task(gpointer data) {
  (*static_cast<Task*>(data))();
  // The source is removed, so the task runs once.
  return G_SOURCE_REMOVE;
}

void free_task(gpointer data) { delete static_cast<Task*>(data); }

}  // namespace

void on_main_thread(Task task) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, new Task(std::move(task)), free_task);
}

}  // namespace wendrilo::shell::webkitgtk
