#pragma once

#include <string>
#include <string_view>

namespace wendrilo::common {

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD, one per
// maximal ill-formed subpart, so that what the page receives is always valid.
std::string lossy_utf8(std::string_view bytes);

}  // namespace wendrilo::common
