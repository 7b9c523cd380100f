#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace wendrilo::shell {

// The path of the program's own file. Read it at start: once an update has been
// renamed over that path, the running process's own link names the old,
// deleted file.
std::optional<std::filesystem::path> own_executable();

// Replaces the process by a fresh start of whatever program now lies at
// `executable` (an installed update), with the arguments this process had;
// returns only when that failed, with the reason.
std::string relaunch(const std::filesystem::path& executable);

}  // namespace wendrilo::shell
