#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace wendrilo::common {

// Writes "[wendrilo] " + text + a line break to standard error in one write, and
// to the log file when one is set.
void log_line(std::string_view text);

// From now on every log line, and a fatal report, is also appended to the file at
// path (mode 0600, its folder made 0700 if missing), each line after its UTC time
// and cut to a few kilobytes. Once the file passes max_bytes it becomes path + ".1"
// (the one before is dropped) and a new file begins, so the log never holds much
// more than twice max_bytes. Replaces any file set before.
std::expected<void, std::string> log_to_file(const std::filesystem::path& path, std::uintmax_t max_bytes);

// Appends a fatal report to the log file, if one is set, without waiting for a
// line being written on another thread (that thread may be the one failing).
void log_fatal_report(std::string_view report);

}  // namespace wendrilo::common
