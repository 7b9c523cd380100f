#pragma once

#include <filesystem>
#include <mutex>
#include <set>

namespace wendrilo::shell::plugins {

// The paths the user chose in an open or save dialog during this run. File
// access reaches only these, so a page can never name a file of its own choice.
class PickedPaths {
 public:
  void add(const std::filesystem::path& path);
  bool contains(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> paths_;
};

}  // namespace wendrilo::shell::plugins
