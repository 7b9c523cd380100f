// Stands in for the program across an update: started from its own file, it
// has a new program renamed over that file (as an install does), then restarts.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "shell/relaunch.h"

int main(int argc, char** argv) {
  if (std::getenv("WENDRILO_PROBE_RESTARTED")) {
    std::puts("the old program ran again");
    return 0;
  }
  auto executable = wendrilo::shell::own_executable();
  if (!executable || argc != 2) return 2;
  std::filesystem::rename(argv[1], *executable);
  ::setenv("WENDRILO_PROBE_RESTARTED", "1", 1);
  std::puts(wendrilo::shell::relaunch(*executable).c_str());
  return 1;
}
