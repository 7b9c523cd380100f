#include "app/dispatch.h"

#include <array>
#include <chrono>
#include <future>
#include <latch>

#include <gtest/gtest.h>

#include "../support/settled.h"
#include "app/commands.h"
#include "app/setup.h"
#include "shell/builder.h"

namespace wendrilo::app {
namespace {

using common::ordered_json;

TEST(Dispatch, NamesMatchExactly) {
  shell::Builder builder;
  configure(builder);
  shell::headless::HeadlessShell shell(std::move(builder).build(shell_config()));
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
    for (std::size_t j = i + 1; j < table.size(); ++j) EXPECT_NE(table[i].name, table[j].name);
  }
}

// Both blocking commands wait on each other, so both must be running at once on
// the runtime while dispatch has already returned to the caller.
std::latch both_running{2};

void blocking(Call c) {
  both_running.arrive_and_wait();
  c.settle(respond_unit({}));
}

constexpr std::array<Command, 1> kBlocking{{{"test_block", blocking}}};

TEST(Dispatch, BlockingCommandsRunConcurrentlyAndDispatchReturnsAtOnce) {
  shell::Builder builder;
  builder.invoke_handler([](const shell::AppHandle& app, shell::Invoke& inv) { return dispatch(kBlocking, app, inv); });
  shell::headless::HeadlessShell shell(std::move(builder).build(shell::Config{}));
  auto first = testing::start_call(shell, "test_block", ordered_json::object());
  auto second = testing::start_call(shell, "test_block", ordered_json::object());
  // start_call returned for both before either could finish: neither ran on this thread.
  ASSERT_EQ(first.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  ASSERT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(first.get().ok);
  EXPECT_TRUE(second.get().ok);
}

}  // namespace
}  // namespace wendrilo::app
