#include "shell/plugins/picked_paths.h"

namespace wendrilo::shell::plugins {

void PickedPaths::add(const std::filesystem::path& path) {
  std::lock_guard lock(mutex_);
  paths_.insert(path.lexically_normal());
}

std::optional<std::filesystem::path> PickedPaths::find(const std::filesystem::path& path) const {
  // Only absolute paths: a relative one would resolve against a directory the user never saw.
  if (!path.is_absolute()) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto it = paths_.find(path.lexically_normal());
  if (it == paths_.end()) return std::nullopt;
  return *it;
}

}  // namespace wendrilo::shell::plugins
