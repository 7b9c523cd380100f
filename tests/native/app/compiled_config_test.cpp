/*
 * Checks the compiled configuration: the exact content-security-policy text for release and
 * development builds, the updater endpoint built on the cloud origin, and that plugin commands
 * absent from the permission table are refused by a shell built through configure and
 * shell_config.
 */
#include "app/compiled_config.h"

#include <gtest/gtest.h>

#include "../support/settled.h"
#include "app/setup.h"
#include "shell/security_policy.h"

namespace wendrilo::app {
namespace {

// The realtime origin beside the API's.
std::string socket_origin() {
  std::string origin(cloud_origin());
  return origin.starts_with("https://") ? "wss://" + origin.substr(8) : "ws://" + origin.substr(7);
}

TEST(CompiledConfig, ReleasePolicyText) {
  const std::string cloud = std::string(cloud_origin()) + " " + socket_origin();
  // Directives appear sorted by name. The release text adds base-uri and form-action, which the
  // development text lacks.
  EXPECT_EQ(shell::policy_text(compiled_config().security_policy),
            "base-uri 'self'; connect-src 'self' ipc: http://ipc.localhost " + cloud +
                "; default-src 'self'; font-src 'self' data:; form-action 'none'; frame-src 'self'; "
                "img-src 'self' data: blob:; object-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
                "worker-src 'self' blob:");
}

TEST(CompiledConfig, DevelopmentPolicyText) {
  const std::string cloud = std::string(cloud_origin()) + " " + socket_origin();
  EXPECT_EQ(shell::policy_text(compiled_config().dev_security_policy),
            "connect-src 'self' ipc: http://ipc.localhost " + cloud +
                " http://localhost:3333 ws://localhost:3333 http://localhost:5173 ws://localhost:5173; "
                "default-src 'self'; font-src 'self' data:; img-src 'self' data: blob: http://localhost:5173; "
                "object-src 'none'; script-src 'self' 'unsafe-inline' 'unsafe-eval' http://localhost:5173; "
                "style-src 'self' 'unsafe-inline' http://localhost:5173; worker-src 'self' blob: http://localhost:5173");
}

TEST(CompiledConfig, UpdaterFollowsTheCloudOrigin) {
  auto config = compiled_config();
  ASSERT_EQ(config.updater.endpoints.size(), 1u);
  // The {{...}} placeholders stay in the text for the updater to fill in.
  EXPECT_EQ(config.updater.endpoints[0],
            std::string(cloud_origin()) + "/api/update/{{target}}/{{arch}}/{{current_version}}");
  EXPECT_EQ(config.updater.pubkey.size(), 152u);
}

TEST(CompiledConfig, PluginCommandsOutsideThePermissionTableAreRefused) {
  shell::Builder builder;
  configure(builder);
  shell::headless::HeadlessShell shell(std::move(builder).build(shell_config()));
  // Each command is refused with the ACL text rather than "not found", so the refusal comes from
  // the permission table.
  for (const char* command : {"plugin:fs|remove", "plugin:fs|read_dir", "plugin:shell|execute", "plugin:process|kill",
                              "plugin:event|listen", "plugin:event|emit"}) {
    auto settled = testing::call(shell, command);
    EXPECT_FALSE(settled.ok);
    EXPECT_EQ(settled.value, std::string("Command ") + command + " not allowed by ACL");
  }
}

}  // namespace
}  // namespace wendrilo::app
