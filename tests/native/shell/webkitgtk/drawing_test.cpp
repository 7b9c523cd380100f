/*
 * Checks that choose_drawing switches WebKit to CPU drawing only when the device folder holds no
 * render node and the environment has not set the switch. Each case builds a fresh device folder
 * of empty files under a per-process temp root, or builds none, and sets or clears the switch. It
 * then compares the switch afterwards. The value the process started with is restored at the end.
 */
#include "shell/webkitgtk/drawing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using wendrilo::shell::webkitgtk::choose_drawing;

constexpr const char* kSwitch = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

std::optional<std::string> current() {
  const char* value = std::getenv(kSwitch);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

struct Case {
  const char* name;
  // Device files under the folder; null: no folder at all.
  std::optional<std::vector<const char*>> devices;
  // The switch as the environment had it.
  std::optional<std::string> before;
  // The switch expected once choose_drawing returns; nullopt means it must stay unset.
  std::optional<std::string> after;
};

TEST(Drawing, TheCpuDrawsOnlyWhereNoGpuCanAndTheEnvironmentSaidNothing) {
  const Case cases[] = {
      {"a render node", std::vector<const char*>{"card0", "renderD128"}, std::nullopt, std::nullopt},
      {"a display card without a render node", std::vector<const char*>{"card0"}, std::nullopt, "1"},
      {"an empty device folder", std::vector<const char*>{}, std::nullopt, "1"},
      {"no device folder", std::nullopt, std::nullopt, "1"},
      {"the user asked for GPU drawing", std::nullopt, "0", "0"},
      {"the user asked for CPU drawing beside a GPU", std::vector<const char*>{"renderD128"}, "1", "1"},
  };
  const auto saved = current();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = fs::temp_directory_path() / ("wendrilo-drawing-" + std::to_string(::getpid()));
    // Cleared first, so no case sees device files left by the one before.
    fs::remove_all(root);
    const fs::path devices = root / "dri";
    if (c.devices) {
      fs::create_directories(devices);
      for (const char* name : *c.devices) std::ofstream(devices / name).put('\n');
    }
    if (c.before) ::setenv(kSwitch, c.before->c_str(), 1);
    else ::unsetenv(kSwitch);

    // The folder passed may not exist, as in the "no device folder" case.
    choose_drawing(devices);

    EXPECT_EQ(current(), c.after);
    fs::remove_all(root);
  }
  // Restored so later tests in this process see the switch as the environment had it.
  if (saved) ::setenv(kSwitch, saved->c_str(), 1);
  else ::unsetenv(kSwitch);
}

}  // namespace
