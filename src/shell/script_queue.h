#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wendrilo::shell {

// Scripts for the page waiting for the main loop, written back to back in the
// order they came, each guarded so that one that throws in the page keeps no
// other from it. Answers are written straight into the queue's text, whose
// room is kept from one take to the next: an answer costs no allocation of its
// own. Scripts are added from any thread; the main loop takes them.
class ScriptQueue {
 public:
  // Adds the script `write` appends to the text it is given, for that page.
  // Answers true when the queue was empty, so the main loop is to be woken.
  // A write that throws leaves nothing of its script behind.
  template <class Write>
  bool add(std::uint64_t page, Write&& write) {
    std::lock_guard lock(mutex_);
    const std::size_t before = pending_.size();
    try {
      pending_ += "try{";
      std::forward<Write>(write)(pending_);
      pending_ += "}catch(_){}";
      if (runs_.empty() || runs_.back().page != page) runs_.push_back({page, 0});
    } catch (...) {
      pending_.resize(before);
      throw;
    }
    runs_.back().end = pending_.size();
    return before == 0;
  }

  // Takes every script waiting and runs those for `page` as one script; those
  // of an earlier page are dropped. `run` is not called when none is for it.
  template <class Run>
  void take(std::uint64_t page, Run&& run) {
    const std::string_view script = take_text(page);
    if (!script.empty()) std::forward<Run>(run)(script);
    release_taken();
  }

 private:
  struct Run {
    std::uint64_t page;
    std::size_t end;
  };

  // The scripts for the page among those taken, viewed until release_taken.
  std::string_view take_text(std::uint64_t page);
  void release_taken();

  std::mutex mutex_;
  std::string pending_;
  // For each run of scripts from one page, the page and where its run ends.
  std::vector<Run> runs_;
  // The taker's side: what it took, and the scripts of its page when they
  // had to be picked out from among others.
  std::string taken_;
  std::vector<Run> taken_runs_;
  std::string picked_;
};

}  // namespace wendrilo::shell
