#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wendrilo::lan::hub {

// One PEM block as the hub writes it: the begin line, the base64 of the DER in
// lines of 64 characters and the end line, every line ended by CR LF.
std::string pem_block(std::string_view label, std::span<const std::uint8_t> der);

}  // namespace wendrilo::lan::hub
