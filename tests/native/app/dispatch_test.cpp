/*
 * Drives dispatch through headless shells built over small test tables and over the real command
 * table. The tests cover exact name matching, unique prefixed names, concurrent running of
 * blocking calls, strict one-at-a-time order on the database lane, and turning exceptions into
 * rejections. The tests share globals (both_running, lane_log), so each table's test is their only
 * user.
 */
#include "app/dispatch.h"

#include <array>
#include <chrono>
#include <future>
#include <latch>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../support/settled.h"
#include "app/commands.h"
#include "app/setup.h"
#include "shell/builder.h"

namespace wendrilo::app {
namespace {

using common::ordered_json;

// The span is copied into the handler, so the table it views must outlive the shell; the tables
// here are namespace-scope constants.
shell::headless::HeadlessShell shell_over(std::span<const Command> table) {
  shell::Builder builder;
  builder.invoke_handler([table](const shell::AppHandle& app, shell::Invoke& inv) { return dispatch(table, app, inv); });
  return shell::headless::HeadlessShell(std::move(builder).build(shell::Config{}));
}

TEST(Dispatch, NamesMatchExactly) {
  shell::Builder builder;
  configure(builder);
  shell::headless::HeadlessShell shell(std::move(builder).build(shell_config()));
  // Case changes, leading or trailing spaces, a truncated name and the empty name are all "not
  // found".
  for (const char* name : {"WENDRILO_DB_OPEN", " wendrilo_db_open", "wendrilo_db_ope", "wendrilo_db_open ", ""}) {
    auto settled = testing::call(shell, name, ordered_json{{"filename", "a"}});
    EXPECT_FALSE(settled.ok) << name;
    EXPECT_EQ(settled.value, std::string("Command ") + name + " not found");
  }
}

TEST(Dispatch, TableNamesAreUniqueAndPrefixed) {
  auto table = command_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_TRUE(table[i].name.starts_with("wendrilo_")) << table[i].name;
    // Compares every pair once, so a duplicate anywhere in the table fails.
    for (std::size_t j = i + 1; j < table.size(); ++j) EXPECT_NE(table[i].name, table[j].name);
  }
}

// Both blocking commands wait on each other, so both must be running at once on
// the runtime while dispatch has already returned to the caller.
std::latch both_running{2};

void blocking(Call& c) {
  // The latch needs both calls to arrive. If dispatch ran calls one after another, or on the
  // caller's thread, the first call would block forever and the 30-second waits below would fail.
  both_running.arrive_and_wait();
  c.settle(respond_unit({}));
}

constexpr std::array<Command, 1> kBlocking{{{"test_block", blocking}}};

TEST(Dispatch, BlockingCommandsRunConcurrentlyAndDispatchReturnsAtOnce) {
  auto shell = shell_over(kBlocking);
  auto first = testing::start_call(shell, "test_block", ordered_json::object());
  auto second = testing::start_call(shell, "test_block", ordered_json::object());
  // start_call returned for both before either could finish: neither ran on this thread.
  ASSERT_EQ(first.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  ASSERT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(first.get().ok);
  EXPECT_TRUE(second.get().ok);
}

// Records the order the lane ran its calls in and how many ran at once. The
// earliest calls sleep longest: on a pool of several workers they would finish last.
struct LaneLog {
  // Guards all three counters and the order list; the calls may run on other threads.
  std::mutex mutex;
  std::vector<int> order;
  int running = 0;
  int most_at_once = 0;
} lane_log;

void ordered(Call& c) {
  auto n = c.required<std::uint16_t>("n");
  if (!n) return;
  {
    std::lock_guard lock(lane_log.mutex);
    // most_at_once records the peak of running, so any overlap between calls would push it above
    // 1.
    lane_log.most_at_once = std::max(lane_log.most_at_once, ++lane_log.running);
  }
  // Calls 0 to 3 sleep 20, 15, 10 and 5 ms, and the rest sleep none. On parallel workers the later
  // calls would overtake them and the order would break.
  std::this_thread::sleep_for(std::chrono::milliseconds(*n < 4 ? 20 - 5 * *n : 0));
  {
    std::lock_guard lock(lane_log.mutex);
    --lane_log.running;
    lane_log.order.push_back(*n);
  }
  c.settle(respond_unit({}));
}

constexpr std::array<Command, 1> kOrdered{{{"test_ordered", ordered, common::Lane::database}}};

TEST(Dispatch, DatabaseLaneRunsOneCallAtATimeInTheOrderSent) {
  auto shell = shell_over(kOrdered);
  std::vector<std::future<testing::Settled>> calls;
  // All 24 calls are sent before any is awaited, so the lane holds a queue.
  for (int n = 0; n < 24; ++n) calls.push_back(testing::start_call(shell, "test_ordered", ordered_json{{"n", n}}));
  for (auto& call : calls) ASSERT_EQ(call.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  std::vector<int> expected(24);
  for (int n = 0; n < 24; ++n) expected[n] = n;
  // lane_log is global, so this exact order holds only while this test is its sole user.
  EXPECT_EQ(lane_log.order, expected);
  EXPECT_EQ(lane_log.most_at_once, 1);
}

// Throws before settling, or after settling when asked to.
void throwing(Call& c) {
  // Each value of "what" chooses one way of leaving the task.
  auto what = c.required<std::string>("what");
  if (!what) return;
  if (*what == "settled") {
    c.settle(respond_text(std::string("answered")));
    // A throw after settle leaves the answer as it was: the case expects ok and "answered".
    throw std::runtime_error("after the answer");
  }
  // bad_alloc becomes "out of memory", runtime_error passes its message through, and any other
  // thrown value becomes "an unknown exception".
  if (*what == "memory") throw std::bad_alloc();
  if (*what == "runtime") throw std::runtime_error("a broken row");
  throw 7;
}

constexpr std::array<Command, 2> kThrowing{{{"test_throw", throwing, common::Lane::database},
                                            {"test_throw_shared", throwing, common::Lane::shared}}};

TEST(Dispatch, AnExceptionLeavingATaskRejectsThatCallAndTheLaneGoesOn) {
  auto shell = shell_over(kThrowing);
  struct Case {
    const char* command;
    const char* what;
    bool ok;
    ordered_json answer;
  };
  // The cases run one after another on the same database-lane command, so each later answer shows
  // the lane still working after an earlier throw.
  const Case cases[] = {
      {"test_throw", "memory", false, "command test_throw failed: out of memory"},
      {"test_throw", "runtime", false, "command test_throw failed: a broken row"},
      {"test_throw", "other", false, "command test_throw failed: an unknown exception"},
      {"test_throw", "settled", true, "answered"},
      {"test_throw_shared", "memory", false, "command test_throw_shared failed: out of memory"},
  };
  for (const auto& c : cases) {
    auto settled = testing::call(shell, c.command, ordered_json{{"what", c.what}});
    EXPECT_EQ(settled.ok, c.ok) << c.what;
    EXPECT_EQ(settled.value, c.answer) << c.what;
  }
}

}  // namespace
}  // namespace wendrilo::app
