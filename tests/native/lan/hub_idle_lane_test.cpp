/*
 * Checks a waiting point for coroutines: with run_with_idle_lane driving an io_context, a task
 * awaiting when_idle resumes only once no other handler is ready. When the runtime is stopped,
 * both the loop and the still-waiting task end, and the task's frame is destroyed with the
 * runtime. Under a plain run() the wait completes at once.
 */
#include <functional>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include "lan/hub/idle_lane.h"

namespace wendrilo::lan::hub {
namespace {

namespace asio = boost::asio;

// Ready work that lasts `steps` handlers, each posting the next; the last one
// runs `then`.
void keep_busy(asio::io_context& runtime, std::vector<std::string>& order, int steps, std::function<void()> then) {
  // Every call records "busy", the last one included, so steps = 5 leaves six entries.
  order.push_back("busy");
  if (steps == 0) return then();
  asio::post(runtime, [&runtime, &order, steps, then = std::move(then)] { keep_busy(runtime, order, steps - 1, then); });
}

// Notes when the task that owns it ends, whether it ran to its end or not.
struct Ended {
  bool* ended;
  // Runs when the coroutine frame is destroyed, so it marks the end of the task even when the task
  // never resumes.
  ~Ended() { *ended = true; }
};

// Six "busy" entries come before "idle", which shows the task waited through every ready handler.
// runtime.stop() then ends run_with_idle_lane.
TEST(IdleLane, AWaitingTaskGoesOnOnlyOnceNothingElseIsReady) {
  asio::io_context runtime(1);
  std::vector<std::string> order;
  asio::co_spawn(
      runtime,
      [&]() -> asio::awaitable<void> {
        co_await when_idle();
        order.push_back("idle");
        runtime.stop();
      },
      asio::detached);
  asio::post(runtime, [&] { keep_busy(runtime, order, 5, [] {}); });
  run_with_idle_lane(runtime);
  EXPECT_EQ(order, (std::vector<std::string>{"busy", "busy", "busy", "busy", "busy", "busy", "idle"}));
}

TEST(IdleLane, StoppingWhileATaskWaitsEndsTheLoopAndTheTask) {
  bool ended = false;
  bool went_on = false;
  {
    asio::io_context runtime(1);
    std::vector<std::string> order;
    asio::co_spawn(
        runtime,
        [&]() -> asio::awaitable<void> {
          Ended mark{&ended};
          co_await when_idle();
          went_on = true;
        },
        asio::detached);
    // After four "busy" entries the runtime stops while the task is still waiting.
    asio::post(runtime, [&] { keep_busy(runtime, order, 3, [&] { runtime.stop(); }); });
    run_with_idle_lane(runtime);
    EXPECT_FALSE(went_on);
  }
  // Checked outside the block: the frame ends only once the runtime itself is destroyed.
  EXPECT_TRUE(ended);
}

TEST(IdleLane, WithoutALaneTheWaitEndsAtOnce) {
  asio::io_context runtime(1);
  bool went_on = false;
  asio::co_spawn(
      runtime,
      [&]() -> asio::awaitable<void> {
        co_await when_idle();
        went_on = true;
      },
      asio::detached);
  // Plain run() with no idle lane, so when_idle finishes without waiting.
  runtime.run();
  EXPECT_TRUE(went_on);
}

}  // namespace
}  // namespace wendrilo::lan::hub
