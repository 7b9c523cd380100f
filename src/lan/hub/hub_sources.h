#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

namespace wendrilo::lan::hub {

// The clocks and the random source the hub draws on; tests put in their own.
struct HubSources {
  std::function<std::chrono::steady_clock::time_point()> monotonic;
  // Unix time in seconds, 0 for a clock before 1970.
  std::function<std::int64_t()> unix_seconds;
  // Cryptographically secure bytes; the error is the system's text.
  std::function<std::expected<void, std::string>(std::span<std::uint8_t>)> random;
};

// The system's monotonic and wall clocks and its secure random source.
HubSources system_sources();

}  // namespace wendrilo::lan::hub
