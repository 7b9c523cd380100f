/*
 * Helpers for device tests: a per-test temporary directory, a guard that restores environment
 * variables, raw file reads and writes, hex formatting, and capture of a shell command's output.
 * ScratchDir and ScopedEnv undo their effects in their destructors. Each must therefore outlive
 * every use of the directory or the variables it set.
 */
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace wendrilo::device::testing {

// A fresh directory for one test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    // The name combines the process id and the test name, so concurrent test processes and
    // different tests never share a directory. It reads current_test_info, so a ScratchDir must be
    // built while a test runs.
    path_ = std::filesystem::temp_directory_path() /
            fmt::format("wendrilo-device-{}-{}", ::getpid(),
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers from an earlier run with the same pid and test name before creating the
    // directory afresh.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  // Copying is deleted, so only one object ever removes the directory.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets environment variables for one test and puts the old values back after it.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  // Restores in reverse order, so a name saved twice ends at its first value. For example, set X
  // to "a" and then to "b": the saved list is [original, "a"], and unwinding applies "a" and then
  // the original.
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

  void set(const std::string& name, const std::string& value) {
    save(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    save(name);
    ::unsetenv(name.c_str());
  }

 private:
  void save(const std::string& name) {
    // A null from getenv means the variable was unset. It is kept as nullopt, so the destructor
    // unsets it instead of setting an empty value.
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads every byte, whitespace included. A file that cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // Truncates, so the file holds exactly the given bytes afterwards.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Two lowercase digits per byte: {0x0a, 0xff} gives "0aff".
  for (auto b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

// The standard output of a shell command of the test's own making.
inline std::string run_tool(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  // A command that cannot be started gives an empty string, the same as one that prints nothing.
  if (!pipe) return out;
  std::array<char, 256> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  ::pclose(pipe);
  return out;
}

}  // namespace wendrilo::device::testing
