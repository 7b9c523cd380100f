#include "shell/script_queue.h"

namespace wendrilo::shell {

namespace {

// Room kept for the next scripts past a take; a rare larger answer gives its room back.
constexpr std::size_t kKeptRoom = std::size_t{1} << 20;

void keep_room(std::string& text) {
  text.clear();
  if (text.capacity() > kKeptRoom) text = std::string();
}

}  // namespace

std::string_view ScriptQueue::take_text(std::uint64_t page) {
  // Left over only when a run threw.
  release_taken();
  {
    std::lock_guard lock(mutex_);
    taken_.swap(pending_);
    taken_runs_.swap(runs_);
  }
  if (taken_runs_.size() == 1 && taken_runs_.front().page == page) return taken_;
  std::size_t from = 0;
  for (const Run& run : taken_runs_) {
    if (run.page == page) picked_.append(taken_, from, run.end - from);
    from = run.end;
  }
  return picked_;
}

void ScriptQueue::release_taken() {
  keep_room(taken_);
  keep_room(picked_);
  taken_runs_.clear();
}

}  // namespace wendrilo::shell
