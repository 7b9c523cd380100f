/*
 * Runs the program's own commands through a headless shell built by app::configure with a chosen
 * statement limit. Before each test, XDG_DATA_HOME is pointed at a fresh temporary folder, and the
 * data directory is com.wendrilo.till beneath it. After each test the folder is removed and HOME
 * and XDG_DATA_HOME are restored. call returns the settled answer. ok and fails wrap it with an
 * expectation on the outcome and the code. exec, run and select build the argument objects for the
 * three database commands. Derived fixtures must call this SetUp before opening anything.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "../support/settled.h"
#include "app/setup.h"
#include "common/json.h"
#include "replica/replica_state.h"

namespace wendrilo::replica {

// The program's own commands through the headless shell, as the page calls
// them, with the application-data directory in a fresh temporary folder.
class ReplicaCommands : public ::testing::Test {
 protected:
  explicit ReplicaCommands(std::chrono::seconds statement_limit = ReplicaState::kStatementLimit)
      : shell_(build(statement_limit)) {}

  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "wendrilo-replica-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    // HOME is saved and restored along with XDG_DATA_HOME, so the environment after TearDown
    // matches the one before SetUp.
    saved_home_ = env("HOME");
    saved_xdg_ = env("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }

  void TearDown() override {
    restore("HOME", saved_home_);
    restore("XDG_DATA_HOME", saved_xdg_);
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path data_dir() const { return root_ / "com.wendrilo.till"; }

  testing::Settled call(const std::string& command, common::ordered_json args = common::ordered_json::object()) {
    return testing::call(shell_, command, std::move(args));
  }

  // The answer of a call that must succeed.
  common::ordered_json ok(const std::string& command, common::ordered_json args = common::ordered_json::object()) {
    auto settled = call(command, args);
    EXPECT_TRUE(settled.ok) << command << " " << args.dump() << " -> " << settled.value.dump();
    return settled.value;
  }

  // The message of a call that must reject with the code.
  std::string fails(const std::string& code, const std::string& command,
                    common::ordered_json args = common::ordered_json::object()) {
    auto settled = call(command, args);
    EXPECT_FALSE(settled.ok) << command << " " << args.dump();
    // value() gives an empty code when the answer has none, so a successful answer fails this
    // comparison.
    EXPECT_EQ(settled.value.value("code", ""), code) << command << " " << args.dump() << " -> " << settled.value.dump();
    return settled.value.value("message", "");
  }

  common::ordered_json exec(const std::string& sql) { return ok("wendrilo_db_exec", {{"sql", sql}}); }
  common::ordered_json run(const std::string& sql, common::ordered_json params = common::ordered_json::array()) {
    return ok("wendrilo_db_run", {{"sql", sql}, {"params", std::move(params)}});
  }
  common::ordered_json select(const std::string& sql, common::ordered_json params = common::ordered_json::array()) {
    return ok("wendrilo_db_select", {{"sql", sql}, {"params", std::move(params)}});
  }

  const shell::headless::HeadlessShell& shell() const { return shell_; }

 private:
  // The shell is built in the constructor, one per test, with the same statement limit the
  // commands will enforce.
  static shell::headless::HeadlessShell build(std::chrono::seconds statement_limit) {
    shell::Builder builder;
    app::configure(builder, statement_limit);
    return shell::headless::HeadlessShell(std::move(builder).build(app::shell_config()));
  }
  static std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  // A variable that was absent before the test is unset again, not left set to an empty string.
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  shell::headless::HeadlessShell shell_;
  std::filesystem::path root_;
  std::optional<std::string> saved_home_, saved_xdg_;
};

}  // namespace wendrilo::replica
