#include "shell/relaunch.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace wendrilo::shell {
namespace {

namespace fs = std::filesystem;

// The restart after an installed update must run the new program, not the
// running one's own (now replaced) file again; and the new program must hold
// none of the old one's sockets, or the port the old hub listened on stays
// taken by a socket nobody accepts on.
TEST(Relaunch, RunsTheProgramNowAtItsPathWithItsArgumentsAndNoneOfItsSockets) {
  const fs::path dir = fs::temp_directory_path() / ("wendrilo-relaunch-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path program = dir / "wendrilo";
  const fs::path update = dir / "update";
  fs::copy_file(WENDRILO_RELAUNCH_PROBE, program, fs::copy_options::overwrite_existing);
  std::ofstream(update) << "#!/bin/sh\n"
                           "echo \"new program, given $1, holding $(ls -l /proc/$$/fd | grep -c socket:) sockets\"\n";
  fs::permissions(update, fs::perms::owner_all);

  std::string output;
  FILE* run = ::popen((program.string() + " " + update.string()).c_str(), "r");
  ASSERT_NE(run, nullptr);
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, run)) output += buffer;
  const int status = ::pclose(run);
  fs::remove_all(dir);

  EXPECT_EQ(output, "new program, given " + update.string() + ", holding 0 sockets\n");
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace wendrilo::shell
