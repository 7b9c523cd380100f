// Stands in for the program across an update: started from its own file, it
// has a new program renamed over that file (as an install does), then restarts
// while it listens on a socket opened as Asio opens them, without
// close-on-exec, as a till serving the shop's hub does.
#include <netinet/in.h>
#include <sys/socket.h>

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
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in loopback{};
  loopback.sin_family = AF_INET;
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback) != 0 ||
      ::listen(listener, 8) != 0) {
    return 3;
  }
  ::setenv("WENDRILO_PROBE_RESTARTED", "1", 1);
  std::puts(wendrilo::shell::relaunch(*executable).c_str());
  return 1;
}
