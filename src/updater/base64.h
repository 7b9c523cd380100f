#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace wendrilo::updater {

// Standard base64 with padding; nothing for any other text (white space included).
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace wendrilo::updater
