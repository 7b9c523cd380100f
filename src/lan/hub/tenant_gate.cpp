/*
 * Gives each tenant one run at a time: enter claims a free tenant or queues a wake-up and
 * suspends; leave hands the still-present entry to the oldest waiter and frees the tenant only
 * when none wait.
 */
#include "lan/hub/tenant_gate.h"

#include <memory>

#include <boost/asio/this_coro.hpp>

#include "lan/hub/wakeup.h"

namespace wendrilo::lan::hub {

namespace asio = boost::asio;

asio::awaitable<void> TenantGate::enter(std::string tenant) {
  const auto executor = co_await asio::this_coro::executor;
  std::shared_ptr<Wakeup> signal;
  {
    std::lock_guard held(lock_);
    auto [slot, free] = busy_.try_emplace(std::move(tenant));
    if (free) co_return;
    // Only a run that waits pays for its wake-up.
    signal = std::make_shared<Wakeup>(executor);
    slot->second.push_back([signal] { signal->send(); });
  }
  co_await signal->wait();
}

void TenantGate::leave(const std::string& tenant) {
  std::function<void()> next;
  {
    std::lock_guard held(lock_);
    const auto slot = busy_.find(tenant);
    if (slot == busy_.end()) return;
    if (slot->second.empty()) {
      busy_.erase(slot);
      return;
    }
    next = std::move(slot->second.front());
    slot->second.pop_front();
  }
  // Runs after the lock is released; the entry is not erased, so the woken run holds the tenant
  // without entering again.
  next();
}

}  // namespace wendrilo::lan::hub
