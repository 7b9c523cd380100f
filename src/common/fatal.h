#pragma once

#include <source_location>
#include <string_view>

namespace wendrilo::common {

// A broken invariant ends the whole process at once: nothing is unwound, so no
// call is left waiting and no half-done write is finished by a destructor.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

}  // namespace wendrilo::common
