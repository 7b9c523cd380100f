#include "app/setup.h"

#include <cstdlib>

#include <gtest/gtest.h>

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
  auto boot = hub_boot(app.handle, "wendrilo-desktop");
  ASSERT_TRUE(boot);
  EXPECT_EQ(boot->data_dir, "/data/com.wendrilo.till");
  EXPECT_EQ(boot->device_id, "wendrilo-desktop");
  EXPECT_TRUE(boot->resource_dir);
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace wendrilo::app
