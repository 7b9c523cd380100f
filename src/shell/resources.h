#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace wendrilo::shell {

// Something the page holds by id across calls (an open file), until it closes it.
class Resource {
 public:
  virtual ~Resource() = default;
};

class Resources {
 public:
  std::uint32_t add(std::shared_ptr<Resource> resource);
  std::shared_ptr<Resource> get(std::uint32_t rid) const;
  // Answers whether the id was held.
  bool close(std::uint32_t rid);

 private:
  mutable std::mutex mutex_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, std::shared_ptr<Resource>> held_;
};

}  // namespace wendrilo::shell
