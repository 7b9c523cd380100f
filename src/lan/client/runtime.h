#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

namespace wendrilo::lan::client {

// The LAN client's own I/O loop, one worker thread named "wendrilo-lan-client"
// (cut to the kernel's 15 bytes), built on the first call and never stopped. All
// of the client's network work runs there, never on the command pool.
boost::asio::io_context& lan_client_runtime();

// Runs the work on the LAN runtime and waits for its result on the caller's
// thread, which must not be the LAN runtime's own.
template <class T>
T run_on_lan_runtime(boost::asio::awaitable<T> work) {
  return boost::asio::co_spawn(lan_client_runtime(), std::move(work), boost::asio::use_future).get();
}

}  // namespace wendrilo::lan::client
