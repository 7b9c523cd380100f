/*
 * A one-slot concurrent channel: send fills the slot without blocking, so a wake-up sent before
 * wait is kept until wait takes it.
 */
#include "lan/hub/wakeup.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace wendrilo::lan::hub {

namespace asio = boost::asio;

Wakeup::Wakeup(const asio::any_io_executor& executor) : channel_(executor, 1) {}

void Wakeup::send() {
  const auto executor = channel_.get_executor();
  // Only an io_context executor can be checked for a stop; with any other kind the wake-up is
  // always tried.
  const auto* runtime = executor.target<asio::io_context::executor_type>();
  if (runtime && runtime->context().stopped()) return;
  // try_send drops a second wake-up while the slot is still full.
  channel_.try_send(boost::system::error_code{});
}

asio::awaitable<void> Wakeup::wait() { co_await channel_.async_receive(asio::as_tuple(asio::use_awaitable)); }

}  // namespace wendrilo::lan::hub
