/*
 * Collects answers and channel entries from any thread and hands them to the main loop as one
 * numbered JSON array per page. add counts down a message's unanswered calls and names the flush
 * to schedule. take builds the batches, gives each batch the reply of the first complete message
 * of its page, and releases the other complete replies empty.
 */
#include "shell/webkitgtk/deliveries.h"

#include <fmt/format.h>

#include <algorithm>

#include "shell/bridge.h"

namespace wendrilo::shell::webkitgtk {

std::shared_ptr<Deliveries::Page> Deliveries::page(std::string_view token) {
  auto known = std::ranges::find(pages_, token, &Page::token);
  if (known != pages_.end()) {
    // Moves the found page to the back as the most recently seen, so the front is the one evicted.
    std::rotate(known, known + 1, pages_.end());
    return pages_.back();
  }
  if (pages_.size() == kPagesKept) pages_.erase(pages_.begin());
  pages_.push_back(std::make_shared<Page>(Page{std::string(token)}));
  return pages_.back();
}

std::shared_ptr<Deliveries::Message> Deliveries::open(std::shared_ptr<Page> page, std::size_t calls, Reply reply) {
  return std::make_shared<Message>(Message{std::move(page), calls, reply});
}

Deliveries::Wake Deliveries::add(std::shared_ptr<Page> page, std::string entry, const std::shared_ptr<Message>& from) {
  std::lock_guard lock(mutex_);
  due_.emplace_back(std::move(page), std::move(entry));
  // Held means others of this message's calls are still unanswered. With 3 calls, the first two
  // adds leave 2 and then 1; the third leaves 0 and queues the message as complete.
  const bool held = from && --from->unanswered > 0;
  if (from && !held) complete_.push_back(from);
  // An immediate flush already due will carry this entry too.
  if (now_pending_) return Wake::none;
  if (!held) {
    now_pending_ = true;
    return Wake::now;
  }
  if (soon_pending_) return Wake::none;
  soon_pending_ = true;
  return Wake::soon;
}

Deliveries::Flush Deliveries::take(Trigger trigger) {
  std::vector<std::pair<std::shared_ptr<Page>, std::string>> due;
  std::vector<std::shared_ptr<Message>> complete;
  {
    std::lock_guard lock(mutex_);
    (trigger == Trigger::now ? now_pending_ : soon_pending_) = false;
    due.swap(due_);
    complete.swap(complete_);
  }
  Flush flush;
  std::vector<const Page*> batched;  // the page of each batch
  for (const auto& [page, entry] : due) {
    auto at = std::ranges::find(batched, page.get());
    if (at == batched.end()) {
      batched.push_back(page.get());
      // Each batch takes the page's next number, so a page's first batch is 1.
      flush.batches.push_back(Batch{page->token, ++page->last_number, "[" + entry});
    } else {
      flush.batches[at - batched.begin()].entries += "," + entry;
    }
  }
  for (auto& batch : flush.batches) batch.entries += "]";
  for (const auto& message : complete) {
    auto at = std::ranges::find(batched, message->page.get());
    Batch* batch = at == batched.end() ? nullptr : &flush.batches[at - batched.begin()];
    if (batch && !batch->reply) batch->reply = message->reply;
    else flush.released.push_back(message->reply);
  }
  return flush;
}

std::string reply_text(const Deliveries::Batch& batch) { return fmt::format("[{},{}]", batch.number, batch.entries); }

std::string delivery_script(const Deliveries::Batch& batch) {
  return fmt::format("window.{}.deliver(\"{}\",{},{});", kInternals, batch.token, batch.number, batch.entries);
}

}  // namespace wendrilo::shell::webkitgtk
