#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>

namespace wendrilo::shell {

// The full name of a type, as the registry's messages give it.
std::string type_name(const std::type_info& type);

// App-lifetime states, one value per type, looked up by type.
//
// A state is only ever added, never replaced or removed, so a lookup reads
// the entries without the lock: the commands look their state up on every
// call, and the lock and the hash cost them more than the rest of their own
// work. Adding takes the lock, so two adds of one type still keep the first.
class StateRegistry {
 public:
  StateRegistry() = default;
  StateRegistry(const StateRegistry&) = delete;
  StateRegistry& operator=(const StateRegistry&) = delete;
  ~StateRegistry();

  // Registers the value; when the type is already held the first value stays
  // and the new one is discarded (answers false).
  template <class T>
  bool manage(T value) {
    return insert(typeid(T), std::make_shared<T>(std::move(value)));
  }

  template <class T>
  std::shared_ptr<T> get() const {
    const Entry* entry = find(typeid(T));
    return entry ? std::static_pointer_cast<T>(entry->value) : nullptr;
  }

  // The same value without a share in it, for work that ends before the
  // registry does: a state is never removed, so it lives as long as the
  // registry, and a lookup takes no atomic count up and down again.
  template <class T>
  T* borrow() const {
    const Entry* entry = find(typeid(T));
    return entry ? static_cast<T*>(entry->value.get()) : nullptr;
  }

 private:
  // Fixed once published; entries stay in the order they were added.
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> value;
    std::atomic<const Entry*> next = nullptr;
  };

  bool insert(std::type_index type, std::shared_ptr<void> value);
  const Entry* find(std::type_index type) const;

  std::atomic<const Entry*> first_ = nullptr;
  // Held by adds only; the last entry is where the next one goes.
  std::mutex mutex_;
  Entry* last_ = nullptr;
};

}  // namespace wendrilo::shell
