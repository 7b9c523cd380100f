/*
 * A mutex-guarded table mapping numeric ids to shared resources, used from the window's thread and
 * from spawned tasks alike.
 */
#include "shell/resources.h"

namespace wendrilo::shell {

std::uint32_t Resources::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  std::uint32_t rid = next_++;
  held_.emplace(rid, std::move(resource));
  return rid;
}

std::shared_ptr<Resource> Resources::get(std::uint32_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = held_.find(rid);
  // The caller gets its own reference, so the resource outlives a close made while it is in use.
  return it == held_.end() ? nullptr : it->second;
}

bool Resources::close(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  return held_.erase(rid) > 0;
}

}  // namespace wendrilo::shell
