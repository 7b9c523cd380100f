#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct _WebKitScriptMessageReply;

namespace wendrilo::shell::webkitgtk {

// The page's postMessage promise for one message; the shell may settle it once.
using Reply = _WebKitScriptMessageReply*;

// How long answers of a message wait for the rest of its calls before they go
// without them: a fast answer in a batch beside a slow call is not held back.
inline constexpr std::chrono::milliseconds kHoldAnswers{2};

// Answers and channel messages on their way to the page, in the order they
// were sent. A page turn waits on the whole message it posted, so the answers
// of a message are held until its last call has answered (at most kHoldAnswers)
// and go together; the batch that completes a message travels as that
// message's reply, which saves the page a script of its own to compile and run.
// Every other batch goes as a script. Each batch carries its number within the
// page, and the page applies them in that order whichever road they took.
class Deliveries {
 public:
  // One posted message: how many of its calls are still to answer, and its reply.
  struct Message {
    std::uint64_t page;
    std::size_t unanswered;
    Reply reply;
  };

  // What the caller must arrange for after adding: a flush on the main loop at
  // once, one in kHoldAnswers, or nothing (one is already on its way).
  enum class Wake { none, now, soon };

  // A batch for the page: the JSON array of entries with its number, and the
  // reply it answers (null: as a script). Replies of messages that are complete
  // or of a page that has gone, but carry nothing, are to be settled empty.
  struct Batch {
    std::uint64_t number = 0;
    std::string entries;
    Reply reply = nullptr;
    std::vector<Reply> released;
  };

  enum class Trigger { now, soon };

  // A message of `calls` answered calls from `page`; main thread.
  std::shared_ptr<Message> open(std::uint64_t page, std::size_t calls, Reply reply);
  // One entry for the page (a JSON array, see answer_entry and channel_entry),
  // the answer of a call of `from`, or a channel message when `from` is null.
  // Any thread.
  Wake add(std::uint64_t page, std::string entry, const std::shared_ptr<Message>& from);
  // Everything due, for the page now shown; main thread, by the flush that
  // `trigger` names.
  Batch take(std::uint64_t current_page, Trigger trigger);

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, std::string>> due_;
  std::vector<std::shared_ptr<Message>> complete_;
  bool now_pending_ = false;
  bool soon_pending_ = false;
  std::uint64_t numbered_page_ = 0;
  std::uint64_t last_number_ = 0;
};

// The batch as the text of a reply, [number,entries], which the page reads as JSON.
std::string reply_text(const Deliveries::Batch& batch);
// The batch as a script for the page.
std::string delivery_script(const Deliveries::Batch& batch);

// [id,ok,value]: settles the call `id`; `value` is JSON text.
std::string answer_entry(std::uint64_t id, bool ok, std::string_view value);
// [channel,message]: hands the message (JSON text) to the page's channel.
std::string channel_entry(std::uint64_t channel, std::string_view message);

}  // namespace wendrilo::shell::webkitgtk
