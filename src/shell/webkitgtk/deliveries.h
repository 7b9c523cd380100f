#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _WebKitScriptMessageReply;

namespace wendrilo::shell::webkitgtk {

// The page's postMessage promise for one message; the shell may settle it once.
using Reply = _WebKitScriptMessageReply*;

// How long answers of a message wait for the rest of its calls before they go
// without them: a fast answer in a message beside a slow call is not held back.
inline constexpr std::chrono::milliseconds kHoldAnswers{2};

// Answers and channel messages on their way to the pages, in the order they
// were sent. A page turn waits on the whole message it posted, so the answers
// of a message are held until its last call has answered (at most kHoldAnswers)
// and go together; the batch that completes a message travels as that
// message's reply, which saves the page a script of its own to compile and run.
// Every other batch goes as a script to whichever page the window shows.
//
// The two roads need not keep their order, so batches are numbered and the
// page applies them in that order. Numbers belong to the page's token, which
// its bridge script draws when it starts and sends with every message: a
// message that a page sent as it went, arriving after the next page has
// started, is answered under its own token and never takes a number the next
// page waits for; a script with another page's token changes nothing there.
class Deliveries {
 public:
  // A page as the shell knows it by its token, with the number of the last
  // batch it was sent. Main thread only.
  struct Page {
    std::string token;
    std::uint64_t last_number = 0;
  };

  // One posted message: its page, how many of its calls are still to answer,
  // and its reply.
  struct Message {
    std::shared_ptr<Page> page;
    std::size_t unanswered;
    Reply reply;
  };

  // What the caller must arrange for after adding: a flush on the main loop at
  // once, one in kHoldAnswers, or nothing (one is already on its way).
  enum class Wake { none, now, soon };
  // The flush that runs.
  enum class Trigger { now, soon };

  // The entries due for one page: a JSON array, its number for that page, and
  // the reply it answers (null: it goes as a script).
  struct Batch {
    std::string token;
    std::uint64_t number = 0;
    std::string entries;
    Reply reply = nullptr;
  };
  // What one flush sends: a batch per page with entries due, in the order
  // their first entries came, and the replies of complete messages that carry
  // nothing (another reply of their page carries their answers), to be settled
  // empty.
  struct Flush {
    std::vector<Batch> batches;
    std::vector<Reply> released;
  };

  // How many tokens are remembered. A page posts under one token; the one
  // before it may still have messages on their way. A page that posts under
  // more tokens than this confuses only itself.
  static constexpr std::size_t kPagesKept = 8;

  // The page of that token, known or new; main thread.
  std::shared_ptr<Page> page(std::string_view token);
  // A message of `calls` calls that will be answered; main thread.
  std::shared_ptr<Message> open(std::shared_ptr<Page> page, std::size_t calls, Reply reply);
  // One entry for the page (an answer_entry or a channel_entry): the answer of
  // a call of `from`, or a channel message when `from` is null. Any thread.
  Wake add(std::shared_ptr<Page> page, std::string entry, const std::shared_ptr<Message>& from);
  // Everything due; main thread, by the flush that `trigger` names.
  Flush take(Trigger trigger);

 private:
  std::vector<std::shared_ptr<Page>> pages_;  // the most recently seen last

  std::mutex mutex_;
  std::vector<std::pair<std::shared_ptr<Page>, std::string>> due_;
  std::vector<std::shared_ptr<Message>> complete_;
  bool now_pending_ = false;
  bool soon_pending_ = false;
};

// The batch as the text of a reply, [number,entries], which the page reads as JSON.
std::string reply_text(const Deliveries::Batch& batch);
// The batch as a script for the page of its token.
std::string delivery_script(const Deliveries::Batch& batch);

}  // namespace wendrilo::shell::webkitgtk
