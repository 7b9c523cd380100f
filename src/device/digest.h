#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace wendrilo::device {

using Sha256 = std::array<std::uint8_t, 32>;

// SHA-256 over the pieces, fed one after the other.
Sha256 sha256(std::initializer_list<std::span<const std::uint8_t>> pieces);

Sha256 hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);

inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace wendrilo::device
