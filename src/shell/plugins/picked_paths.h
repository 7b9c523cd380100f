#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

namespace wendrilo::shell::plugins {

// The paths the user chose in an open or save dialog during this run. File
// access reaches only these, so a page can never name a file of its own choice.
class PickedPaths {
 public:
  void add(const std::filesystem::path& path);
  // The chosen path that the page's spelling names; nothing when it names none.
  // Callers use the answer, never the page's spelling: the system would resolve
  // "link/../a" through the link, not as the lexical match that was checked.
  std::optional<std::filesystem::path> find(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> paths_;
};

}  // namespace wendrilo::shell::plugins
