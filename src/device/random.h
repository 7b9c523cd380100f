#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace wendrilo::device {

// Fills the bytes from the system's cryptographic random source; the error is
// the system's own text.
std::expected<void, std::string> random_bytes(std::span<std::uint8_t> out);

}  // namespace wendrilo::device
