#pragma once

#include <boost/asio/io_context.hpp>

namespace wendrilo::lan::client {

// The LAN client's own I/O loop, one worker thread named "wendrilo-lan-client"
// (cut to the kernel's 15 bytes), built on the first call and never stopped. All
// of the client's network work runs there, and settles its call from there:
// no thread of the command pool waits for the network.
boost::asio::io_context& lan_client_runtime();

}  // namespace wendrilo::lan::client
