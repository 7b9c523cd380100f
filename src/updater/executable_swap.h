#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace wendrilo::updater {

// Installs a Linux update package (the new program itself) in place of the
// executable: written beside it with the same permissions, flushed, then
// renamed over it, so a power cut leaves the old program or the new one. The
// running process goes on with the old file; restarting is the caller's. A
// package of another kind is refused and nothing is touched.
std::expected<void, std::string> replace_executable(const std::filesystem::path& executable,
                                                    std::span<const std::uint8_t> package);

}  // namespace wendrilo::updater
