/*
 * Replaces the program file with an update package after checking its first bytes. The kind check
 * comes first, so a foreign package is refused before the lock is taken or any file is touched. A
 * process-wide mutex then lets only one install write the temporary file at a time. The atomic
 * write puts the package beside the program and replaces it with the original permissions.
 */
#include "updater/executable_swap.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <system_error>

#include "common/atomic_file.h"

namespace wendrilo::updater {

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  // Bytes are compared as unsigned values, so prefix characters above 0x7f match.
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                     [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// What the package looks like, for the refusal; empty for a Linux program.
std::string_view foreign_kind(std::span<const std::uint8_t> package) {
  // The checks run in order and the first matching prefix decides. Only the ELF prefix gives
  // empty, which means the package is accepted.
  if (starts_with(package, "\x7f" "ELF")) return {};
  if (starts_with(package, "MZ")) return "a Windows program or installer";
  if (starts_with(package, "PK\x03\x04")) return "a zip archive";
  if (starts_with(package, "\xd0\xcf\x11\xe0")) return "a Windows installer database";
  return "not a program";
}

}  // namespace

std::expected<void, std::string> replace_executable(const std::filesystem::path& executable,
                                                    std::span<const std::uint8_t> package) {
  if (auto kind = foreign_kind(package); !kind.empty()) {
    return std::unexpected("the update package cannot be installed on Linux: it is " + std::string(kind) +
                           ", not a Linux program");
  }
  // Two installs at once would write the same file beside the program.
  static std::mutex installing;
  std::lock_guard lock(installing);
  std::error_code error;
  // The new file is given the same permission bits, so it stays executable.
  const auto mode = std::filesystem::status(executable, error).permissions();
  if (error) return std::unexpected("cannot read " + executable.string() + ": " + error.message());

  // For /opt/app/wendrilo, the temporary file is /opt/app/.wendrilo.update. It is in the same
  // directory so the final rename does not cross file systems.
  const auto beside = executable.parent_path() / ("." + executable.filename().string() + ".update");
  auto written = common::write_file_atomic(
      executable, beside, std::string_view(reinterpret_cast<const char*>(package.data()), package.size()), mode);
  if (!written) {
    // The leftover temporary file is removed. Any error from this removal is not reported; the
    // write failure is.
    std::filesystem::remove(beside, error);
    return std::unexpected("installing the update failed: " + written.error());
  }
  return {};
}

}  // namespace wendrilo::updater
