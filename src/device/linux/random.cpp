/*
 * Fills a buffer from getrandom, looping because one call may return fewer bytes than asked and
 * retrying when a signal interrupts it.
 */
#include "device/random.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace wendrilo::device {

std::expected<void, std::string> random_bytes(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    ssize_t n = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(std::string("getrandom: ") + std::strerror(errno));
    filled += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace wendrilo::device
