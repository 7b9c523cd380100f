#pragma once

#include <string>
#include <string_view>

namespace wendrilo::device {

// Printer names reach us as UTF-8 from the page and from the platform.

// The text without Unicode white space (the White_Space property) at either end.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace wendrilo::device
