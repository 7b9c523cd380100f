#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendrilo::updater {

// A release's semantic version: major.minor.patch, an optional pre-release
// ("-rc.1") that ranks below the plain release, and build metadata ("+abc")
// that does not rank at all.
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
};

// Nothing for text that is not such a version; a leading "v" is allowed.
std::optional<Version> parse_version(std::string_view text);

std::strong_ordering operator<=>(const Version& a, const Version& b);
inline bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }

}  // namespace wendrilo::updater
