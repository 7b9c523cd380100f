#pragma once

#include <string_view>

namespace wendrilo::lan::client {

// Whether a request path (up to its "?" or "#") names itself plainly: it
// begins with "/", its percent escapes are well formed, and once they are
// decoded it holds no backslash and no segment that is empty, "." or "..".
// The root "/" alone is plain. A hub forwards only such paths, so that no
// spelling of a path leaves "/api/" once a server behind it reads it.
bool is_plain_path(std::string_view path);

}  // namespace wendrilo::lan::client
