/*
 * Checks the order in which a plugin command is judged. First the permission table decides whether
 * the command is allowed at all; then the plugins decide whether any of them handles it; a command
 * nobody handles is reported as not found.
 */
#include <future>

#include <gtest/gtest.h>

#include "shell/builder.h"
#include "shell/headless/headless_shell.h"

namespace wendrilo::shell {
namespace {

using common::ordered_json;

class Echo : public Plugin {
 public:
  std::string_view name() const override { return "echo"; }
  // Returning false for anything but "say" is how an allowed but unhandled "shout" comes back as
  // not found rather than not allowed.
  bool handle(const AppHandle&, std::string_view command, Invoke& call) override {
    if (command != "say") return false;
    call.responder.resolve("said");
    return true;
  }
};

// Blocks on the future until the callback settles it, so capturing the promise by reference cannot
// dangle.
std::pair<bool, ordered_json> call(const headless::HeadlessShell& shell, std::string command) {
  std::promise<std::pair<bool, ordered_json>> settled;
  auto answer = settled.get_future();
  shell.invoke(std::move(command), ordered_json::object(),
               [&settled](bool ok, ordered_json value) { settled.set_value({ok, std::move(value)}); });
  return answer.get();
}

TEST(Route, PluginCommandsAreCheckedAgainstThePermissionTable) {
  Builder builder;
  // The app handler takes nothing, so a non-plugin command falls through to "not found".
  builder.plugin(std::make_unique<Echo>()).invoke_handler([](const AppHandle&, Invoke&) { return false; });
  headless::HeadlessShell shell(
      std::move(builder).build(Config{.identifier = "x", .allowed_plugin_commands = {"plugin:echo|say",
                                                                                      "plugin:echo|shout"}}));
  const struct {
    const char* command;
    bool ok;
    const char* value;
  } cases[] = {
      {"plugin:echo|say", true, "said"},
      {"plugin:echo|remove", false, "Command plugin:echo|remove not allowed by ACL"},
      {"plugin:echo|shout", false, "Command plugin:echo|shout not found"},
      {"wendrilo_anything", false, "Command wendrilo_anything not found"},
  };
  for (const auto& c : cases) {
    auto [ok, value] = call(shell, c.command);
    EXPECT_EQ(ok, c.ok) << c.command;
    EXPECT_EQ(value, c.value) << c.command;
  }
}

}  // namespace
}  // namespace wendrilo::shell
