#include "shell/webkitgtk/deliveries.h"

#include <fmt/format.h>

#include "shell/bridge.h"

namespace wendrilo::shell::webkitgtk {

std::shared_ptr<Deliveries::Message> Deliveries::open(std::uint64_t page, std::size_t calls, Reply reply) {
  return std::make_shared<Message>(Message{page, calls, reply});
}

Deliveries::Wake Deliveries::add(std::uint64_t page, std::string entry, const std::shared_ptr<Message>& from) {
  std::lock_guard lock(mutex_);
  due_.emplace_back(page, std::move(entry));
  const bool held = from && --from->unanswered > 0;
  if (from && !held) complete_.push_back(from);
  if (now_pending_) return Wake::none;
  if (!held) {
    now_pending_ = true;
    return Wake::now;
  }
  if (soon_pending_) return Wake::none;
  soon_pending_ = true;
  return Wake::soon;
}

Deliveries::Batch Deliveries::take(std::uint64_t current_page, Trigger trigger) {
  std::vector<std::pair<std::uint64_t, std::string>> due;
  std::vector<std::shared_ptr<Message>> complete;
  {
    std::lock_guard lock(mutex_);
    (trigger == Trigger::now ? now_pending_ : soon_pending_) = false;
    due.swap(due_);
    complete.swap(complete_);
  }
  Batch batch;
  for (const auto& message : complete) {
    if (!batch.reply && message->page == current_page) {
      batch.reply = message->reply;
    } else {
      batch.released.push_back(message->reply);
    }
  }
  // An answer for an earlier page is dropped.
  for (const auto& [page, entry] : due) {
    if (page != current_page) continue;
    batch.entries += batch.entries.empty() ? "[" : ",";
    batch.entries += entry;
  }
  if (batch.entries.empty()) {
    if (batch.reply) batch.released.push_back(std::exchange(batch.reply, nullptr));
    return batch;
  }
  batch.entries += "]";
  if (numbered_page_ != current_page) {
    numbered_page_ = current_page;
    last_number_ = 0;
  }
  batch.number = ++last_number_;
  return batch;
}

std::string reply_text(const Deliveries::Batch& batch) { return fmt::format("[{},{}]", batch.number, batch.entries); }

std::string delivery_script(const Deliveries::Batch& batch) {
  return fmt::format("window.{}.deliver({},{});", kInternals, batch.number, batch.entries);
}

std::string answer_entry(std::uint64_t id, bool ok, std::string_view value) {
  return fmt::format("[{},{},{}]", id, ok, value);
}

std::string channel_entry(std::uint64_t channel, std::string_view message) {
  return fmt::format("[{},{}]", channel, message);
}

}  // namespace wendrilo::shell::webkitgtk
