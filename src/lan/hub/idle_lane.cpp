#include "lan/hub/idle_lane.h"

#include <deque>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace wendrilo::lan::hub {

namespace {

namespace asio = boost::asio;
using Waiting = std::deque<asio::any_completion_handler<void()>>;

// The lane of the runtime this thread runs: each task stays on its own thread.
thread_local Waiting* lane = nullptr;

}  // namespace

void run_with_idle_lane(asio::io_context& runtime) {
  Waiting waiting;
  lane = &waiting;
  // Waiting tasks are not work the runtime knows of; it runs until stopped.
  auto until_stopped = asio::make_work_guard(runtime);
  while (!runtime.stopped()) {
    // With nobody waiting, the runtime runs as run() would: it blocks on the
    // sockets only when nothing is queued.
    if (waiting.empty()) {
      runtime.run_one();
      continue;
    }
    // poll() runs what is ready and returns once a look at the sockets has
    // found nothing more: the thread is free. Each look costs a system call,
    // so there is one such look before each waiting task goes on.
    runtime.poll();
    if (runtime.stopped()) break;
    asio::post(runtime, std::move(waiting.front()));
    waiting.pop_front();
  }
  // Tasks still waiting end with the runtime, as its other suspended tasks do.
  waiting.clear();
  lane = nullptr;
}

asio::awaitable<void> when_idle() {
  if (!lane) co_return;
  co_await asio::async_initiate<const asio::use_awaitable_t<>, void()>(
      [](auto handler) { lane->push_back(std::move(handler)); }, asio::use_awaitable);
}

}  // namespace wendrilo::lan::hub
