#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>

namespace wendrilo::lan::hub {

// A wake-up that one of the hub's tasks sends another, kept when it comes
// before the wait. When the runtime is stopped its tasks end because it is
// being torn down, and their waits are destroyed first; a wake-up sent then
// would complete a wait that no longer exists, so it is dropped.
class Wakeup {
 public:
  // The executor is the hub runtime's own.
  explicit Wakeup(const boost::asio::any_io_executor& executor);
  void send();
  boost::asio::awaitable<void> wait();

 private:
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> channel_;
};

}  // namespace wendrilo::lan::hub
