#include "device/linux/machine_id.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace wendrilo::device::linux {

std::expected<std::string, std::string> read_machine_id() {
  std::string why;
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      why += std::string(why.empty() ? "" : "; ") + path + ": " + std::strerror(errno);
      continue;
    }
    std::string id((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (id.ends_with('\n')) id.pop_back();
    // An empty file stands for an id that has not been set up yet.
    if (!id.empty()) return id;
    why += std::string(why.empty() ? "" : "; ") + path + ": empty";
  }
  return std::unexpected(why);
}

}  // namespace wendrilo::device::linux
