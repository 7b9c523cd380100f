#pragma once

#include <string_view>

namespace wendrilo::lan::hub {

// A device id: exactly 26 characters of "0123456789ABCDEFGHJKMNPQRSTVWXYZ"
// (no lower case, no I, L, O or U).
bool is_device_id(std::string_view text);

}  // namespace wendrilo::lan::hub
