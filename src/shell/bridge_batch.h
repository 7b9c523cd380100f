#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace wendrilo::shell {

// The calls of one bridge message that hold a transaction's control (the first
// opens with BEGIN or cannot be read, or one is a COMMIT of the whole
// transaction) go as a whole:
// once one fails, none after it runs. The page sends statements behind a BEGIN
// and a COMMIT behind statements without waiting for their answers, so a BEGIN
// that failed (in SQLite or before it) must not let what follows run outside
// its transaction, and a call lost on the way must not let the COMMIT go ahead.
class BridgeBatch {
 public:
  // Notes that the call at `index` failed; the earliest failure is the one that counts.
  void fail(std::size_t index, std::string_view command, std::string_view reason);
  // The refusal of the call at `index` when a call before it failed.
  std::optional<std::string> refusal(std::size_t index) const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::size_t> failed_at_;
  std::string text_;
};

// A call's place in its message's batch; empty for a call that goes on its own.
struct BatchPlace {
  std::shared_ptr<BridgeBatch> batch;
  std::size_t index = 0;
  std::string command;

  explicit operator bool() const { return batch != nullptr; }
  // The call failed: those after it in the batch are not run.
  void fail(std::string_view reason) const {
    if (batch) batch->fail(index, command, reason);
  }
  std::optional<std::string> refusal() const { return batch ? batch->refusal(index) : std::nullopt; }
};

}  // namespace wendrilo::shell
