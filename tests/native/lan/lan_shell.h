/*
 * Gives LAN client tests a headless shell configured as the app is, with its data directory in a
 * scratch folder. LanShell sets XDG_DATA_HOME before building the shell, so the pairing file lands
 * under the scratch folder, where file() finds it. call runs a named command with JSON arguments
 * and returns its Settled result. LanCommands joins this to a gtest fixture.
 */
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "../device/scratch.h"
#include "../support/settled.h"
#include "app/setup.h"

namespace wendrilo::lan::client::testing {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The LAN commands as the page calls them, with the data directory in a scratch folder.
class LanShell {
 protected:
  explicit LanShell(std::chrono::seconds statement_limit = std::chrono::seconds(30)) {
    // Must be set before the shell is built, since building decides the data directory.
    env_.set("XDG_DATA_HOME", scratch_.path().string());
    shell::Builder builder;
    app::configure(builder, statement_limit);
    // shell_ is optional so that it can be built after the environment is set; being declared
    // last, it is also destroyed first.
    shell_.emplace(std::move(builder).build(app::shell_config()));
  }

  // The path the client writes its pairings to under the scratch data directory.
  std::filesystem::path file() const { return scratch_ / "com.wendrilo.till/lan-client.json"; }

  wendrilo::testing::Settled call(const std::string& command,
                                  common::ordered_json args = common::ordered_json::object()) {
    return wendrilo::testing::call(*shell_, command, std::move(args));
  }

  device::testing::ScratchDir scratch_;
  device::testing::ScopedEnv env_;
  std::optional<shell::headless::HeadlessShell> shell_;
};

class LanCommands : public ::testing::Test, protected LanShell {
 protected:
  using LanShell::LanShell;
};

}  // namespace wendrilo::lan::client::testing
