#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace wendrilo::shell {

// The full name of a type, as the registry's messages give it.
std::string type_name(const std::type_info& type);

// App-lifetime states, one value per type, looked up by type.
class StateRegistry {
 public:
  // Registers the value; when the type is already held the first value stays
  // and the new one is discarded (answers false).
  template <class T>
  bool manage(T value) {
    return insert(typeid(T), std::make_shared<T>(std::move(value)));
  }

  template <class T>
  std::shared_ptr<T> get() const {
    return std::static_pointer_cast<T>(find(typeid(T)));
  }

 private:
  bool insert(std::type_index type, std::shared_ptr<void> value);
  std::shared_ptr<void> find(std::type_index type) const;

  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace wendrilo::shell
