#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wendrilo::shell {

// The most a piece of scripts takes in the window's message to the page, as
// crossing_size counts it. WebKit carries a message of more than 4 KiB to the
// page in shared memory made for that message alone, which cost from half a
// millisecond to more than one where it was measured (a virtual machine),
// several small messages more: scripts cross in pieces below that, whole
// scripts each.
inline constexpr std::size_t kPieceBudget = 3500;

// The bytes a text written as UTF-8 takes in a message to the page: one a
// character while all are ASCII, else two for each UTF-16 unit.
std::size_t crossing_size(std::string_view utf8);

// Scripts for the page waiting for the main loop, written back to back in the
// order they came, each guarded so that one that throws in the page keeps no
// other from it. Answers are written straight into the queue's text, whose
// room is kept from one take to the next: an answer costs no allocation of its
// own. Scripts are added from any thread; the main loop takes them.
class ScriptQueue {
 public:
  explicit ScriptQueue(std::size_t piece_budget = kPieceBudget) : piece_budget_(piece_budget) {}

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
      ends_.push_back(pending_.size());
    } catch (...) {
      pending_.resize(before);
      throw;
    }
    runs_.back().end = pending_.size();
    return before == 0;
  }

  // Takes every script waiting and runs those for `page`, in order, as few
  // pieces as the piece budget allows; those of an earlier page are dropped.
  // A script larger than the budget is a piece of its own. `run` is not
  // called when none is for the page.
  template <class Run>
  void take(std::uint64_t page, Run&& run) {
    const std::string_view scripts = take_text(page);
    std::size_t from = 0;
    for (const std::size_t end : piece_ends(scripts)) {
      std::forward<Run>(run)(scripts.substr(from, end - from));
      from = end;
    }
    release_taken();
  }

 private:
  struct Run {
    std::uint64_t page;
    std::size_t end;
  };

  // The scripts for the page among those taken, viewed until release_taken,
  // with where each ends in picked_ends_.
  std::string_view take_text(std::uint64_t page);
  // Where each piece of the scripts ends.
  const std::vector<std::size_t>& piece_ends(std::string_view scripts);
  void release_taken();

  const std::size_t piece_budget_;
  std::mutex mutex_;
  std::string pending_;
  // For each run of scripts from one page, the page and where its run ends;
  // where each script ends.
  std::vector<Run> runs_;
  std::vector<std::size_t> ends_;
  // The taker's side: what it took, and the scripts of its page when they
  // had to be picked out from among others, with where each of those ends.
  std::string taken_;
  std::vector<Run> taken_runs_;
  std::vector<std::size_t> taken_ends_;
  std::string picked_;
  std::vector<std::size_t> picked_ends_;
  std::vector<std::size_t> piece_ends_;
};

}  // namespace wendrilo::shell
