#pragma once

#include <string>
#include <string_view>

namespace wendrilo::lan::hub {

// SHA-256 of the text's bytes as 64 lower-case hexadecimal digits: how the hub
// keeps credentials and bearer tokens, never the secrets themselves.
std::string sha256_hex(std::string_view text);

}  // namespace wendrilo::lan::hub
