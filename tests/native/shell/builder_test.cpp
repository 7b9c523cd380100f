/*
 * Checks Builder's typed state. manage keeps one value per type, and a second registration before
 * build ends the process. AppHandle::manage during setup returns false and leaves the first value
 * in place. The last test checks app_data_dir, which uses XDG_DATA_HOME, then HOME/.local/share,
 * then gives no value, with the identifier appended in the first two cases.
 */
#include "shell/builder.h"

#include <gtest/gtest.h>

#include "shell/headless/headless_shell.h"

namespace wendrilo::shell {
namespace {

struct Counter {
  int value;
};

TEST(BuilderDeathTest, RegisteringATypeTwiceBeforeBuildIsFatal) {
  // The expected message is a regex, so the parentheses of the anonymous namespace are escaped.
  EXPECT_DEATH(
      {
        Builder builder;
        builder.manage(Counter{1}).manage(Counter{2});
      },
      "state for type 'wendrilo::shell::\\(anonymous namespace\\)::Counter' is already being managed");
}

TEST(Builder, RegisteringAtSetupTimeKeepsTheFirstValue) {
  Builder builder;
  builder.manage(Counter{1}).setup([](const AppHandle& app) { EXPECT_FALSE(app.manage(Counter{2})); });
  headless::HeadlessShell shell(std::move(builder).build(Config{}));
  ASSERT_TRUE(shell.handle().state<Counter>());
  EXPECT_EQ(shell.handle().state<Counter>()->value, 1);
  // A type never registered gives no state.
  EXPECT_FALSE(shell.handle().state<double>());
}

TEST(AppHandle, DataDirectoryFollowsTheEnvironment) {
  auto app = Builder().build(Config{.identifier = "com.example.id"});
  ::setenv("HOME", "/home/u", 1);
  ::setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(app.handle.app_data_dir().value(), "/data/com.example.id");
  ::setenv("XDG_DATA_HOME", "", 1);
  // An empty XDG_DATA_HOME counts as unset.
  EXPECT_EQ(app.handle.app_data_dir().value(), "/home/u/.local/share/com.example.id");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  EXPECT_FALSE(app.handle.app_data_dir().has_value());
}

}  // namespace
}  // namespace wendrilo::shell
