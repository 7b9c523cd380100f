#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

namespace wendrilo::lan::hub {

// Work of the hub that can wait for its thread to be free: a TLS handshake's
// key exchange and signature cost several times what a relayed request costs
// the hub, and a request whose answer is ready would otherwise queue behind
// each handshake that became ready before it.

// Runs the runtime on the calling thread until it is stopped. Tasks waiting in
// when_idle() go on one at a time, each when nothing else is ready to run.
void run_with_idle_lane(boost::asio::io_context& runtime);

// Completes once the thread's runtime has nothing else ready; at once on a
// thread that does not run an idle lane.
boost::asio::awaitable<void> when_idle();

}  // namespace wendrilo::lan::hub
