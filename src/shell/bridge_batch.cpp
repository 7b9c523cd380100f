/*
 * Records the earliest failing call of a batch under a mutex and refuses every later call with
 * that failure's text, while the failing call and those before it go unrefused.
 */
#include "shell/bridge_batch.h"

#include <fmt/format.h>

namespace wendrilo::shell {

void BridgeBatch::fail(std::size_t index, std::string_view command, std::string_view reason) {
  std::lock_guard lock(mutex_);
  // An equal or earlier failure already noted stays; failures at 3 then 1 leave index 1.
  if (failed_at_ && *failed_at_ <= index) return;
  failed_at_ = index;
  // Calls are counted from 1 for the reader.
  text_ = fmt::format("not run: call {} of the same batch ({}) failed before it: {}", index + 1, command, reason);
}

std::optional<std::string> BridgeBatch::refusal(std::size_t index) const {
  std::lock_guard lock(mutex_);
  // With failed_at_ 1, index 2 is refused and index 1 is not.
  if (!failed_at_ || *failed_at_ >= index) return std::nullopt;
  return text_;
}

}  // namespace wendrilo::shell
