#include "lan/hub/tenant_gate.h"

#include <memory>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace wendrilo::lan::hub {

namespace asio = boost::asio;

asio::awaitable<void> TenantGate::enter(std::string tenant) {
  // Room for the one wake-up, so that it is kept when it comes before the wait.
  using Signal = asio::experimental::concurrent_channel<void(boost::system::error_code)>;
  auto signal = std::make_shared<Signal>(co_await asio::this_coro::executor, 1);
  {
    std::lock_guard held(lock_);
    auto [slot, free] = busy_.try_emplace(std::move(tenant));
    if (free) co_return;
    slot->second.push_back([signal] { signal->try_send(boost::system::error_code{}); });
  }
  co_await signal->async_receive(asio::as_tuple(asio::use_awaitable));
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
  next();
}

}  // namespace wendrilo::lan::hub
