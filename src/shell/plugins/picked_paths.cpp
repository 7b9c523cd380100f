#include "shell/plugins/picked_paths.h"

namespace wendrilo::shell::plugins {

void PickedPaths::add(const std::filesystem::path& path) {
  std::lock_guard lock(mutex_);
  paths_.insert(path.lexically_normal());
}

bool PickedPaths::contains(const std::filesystem::path& path) const {
  // Only absolute paths: a relative one would resolve against a directory the user never saw.
  if (!path.is_absolute()) return false;
  std::lock_guard lock(mutex_);
  return paths_.contains(path.lexically_normal());
}

}  // namespace wendrilo::shell::plugins
