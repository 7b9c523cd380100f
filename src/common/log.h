#pragma once

#include <string_view>

namespace wendrilo::common {

// Writes "[wendrilo] " + text + a line break to standard error in one write.
void log_line(std::string_view text);

}  // namespace wendrilo::common
