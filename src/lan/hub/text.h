#pragma once

#include <string_view>

namespace wendrilo::lan::hub {

// The text without ASCII white space (space, tab, LF, VT, FF, CR) at either end.
std::string_view trim_space(std::string_view text);

}  // namespace wendrilo::lan::hub
