/*
 * Checks the app's start-up steps. hub_boot turns the LAN hub on only when an app data directory
 * can be found from the environment. A malformed updater key switches off the updater alone, and
 * the program's other commands still answer.
 */
#include "app/setup.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "../support/settled.h"

namespace wendrilo::app {
namespace {

TEST(HubBoot, WithoutADataDirectoryTheHubIsOffAndSaysSo) {
  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  auto app = shell::Builder().build(shell_config());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(hub_boot(app.handle, "wendrilo-desktop"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[wendrilo] LAN hub disabled: no app data directory\n");

  ::setenv("XDG_DATA_HOME", "/data", 1);
  // With only XDG_DATA_HOME set to /data, the data directory is the app's folder under it,
  // /data/com.wendrilo.till, and the device id passed in comes back unchanged.
  auto boot = hub_boot(app.handle, "wendrilo-desktop");
  ASSERT_TRUE(boot);
  EXPECT_EQ(boot->data_dir, "/data/com.wendrilo.till");
  EXPECT_EQ(boot->device_id, "wendrilo-desktop");
  EXPECT_TRUE(boot->resource_dir);
  ::unsetenv("XDG_DATA_HOME");
}

TEST(AddUpdater, AMalformedKeyDisablesUpdatesAndNothingElse) {
  auto config = shell_config();
  config.updater.pubkey = "bm90IGEga2V5Cg==";
  shell::Builder builder;
  configure(builder);
  ::testing::internal::CaptureStderr();
  shell::headless::HeadlessShell shell(std::move(builder).build(std::move(config)));
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(logged.starts_with(
      "[wendrilo] auto-update disabled: the public key is not a minisign key file of two lines. Release builds set "
      "the key with `cmake "))
      << logged;

  // Only the front end's update check fails; the program's commands still answer.
  auto check = testing::call(shell, "plugin:updater|check");
  EXPECT_FALSE(check.ok);
  // The shell does not know the command at all, so no updater command was added, while other
  // commands still work.
  EXPECT_EQ(check.value, "Command plugin:updater|check not found");
  EXPECT_TRUE(testing::call(shell, "wendrilo_hardware_id").ok);
}

TEST(AddUpdater, TheCompiledKeyAddsTheUpdater) {
  auto app = shell::Builder().build(shell_config());
  EXPECT_TRUE(add_updater(app.handle));
}

}  // namespace
}  // namespace wendrilo::app
