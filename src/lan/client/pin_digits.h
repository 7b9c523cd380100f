#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wendrilo::lan::client {

// The key pin as people compare it between hub and till: its first ten bytes as
// a number modulo 10^24, in six groups of four digits ("0412 9981 0037 5526
// 1408 7390"). None when the pin text cannot be read.
std::optional<std::string> pin_digits(std::string_view pin);

}  // namespace wendrilo::lan::client
