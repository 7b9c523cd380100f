#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "lan/hub/hub_state.h"

namespace wendrilo::lan::hub {

// Bounds on what one client may hold of the hub.
struct ServerLimits {
  std::chrono::milliseconds opening{std::chrono::seconds(5)};   // connect to the end of the first request head
  std::chrono::milliseconds request{std::chrono::seconds(30)};  // reading a request, writing an answer
  std::chrono::milliseconds idle{std::chrono::seconds(120)};    // a kept-alive connection between requests
  // At this many, the connection idle longest is closed for a new one; with
  // none idle, accepting waits for one to end.
  std::size_t connections = 256;
  std::size_t per_peer = 32;  // open connections of one peer address; more are closed at once
};

// Accepts connections on the listener and serves each as a task of its own,
// until the runtime stops. A client that opens with anything but a TLS
// handshake gets the plain upgrade answer.
boost::asio::awaitable<void> accept_loop(boost::asio::ip::tcp::acceptor listener,
                                         std::shared_ptr<boost::asio::ssl::context> tls,
                                         std::shared_ptr<HubState> state, ServerLimits limits);

// The whole "426 Upgrade Required" answer, head and body, for the port.
std::string plain_upgrade_answer(std::uint16_t port);

}  // namespace wendrilo::lan::hub
