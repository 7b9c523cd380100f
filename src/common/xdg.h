#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace wendrilo::common {

// A per-user base directory: the XDG variable when it holds an absolute path,
// else HOME joined with the usual place below it (".local/share" for
// XDG_DATA_HOME, ".local/state" for XDG_STATE_HOME). Neither set: an error
// naming both.
std::expected<std::filesystem::path, std::string> xdg_base_dir(const char* variable,
                                                               const std::filesystem::path& below_home);

}  // namespace wendrilo::common
