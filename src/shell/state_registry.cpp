/*
 * Keeps one shared value per type in a singly linked list. Adds extend the list under the mutex,
 * and lookups walk it without one; insert's release store pairs with find's acquire loads. The
 * destructor frees every entry.
 */
#include "shell/state_registry.h"

#include <cstdlib>
#include <cxxabi.h>

#include <utility>

namespace wendrilo::shell {

std::string type_name(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

StateRegistry::~StateRegistry() {
  for (const Entry* entry = first_.load(std::memory_order_relaxed); entry != nullptr;) {
    // Reads the next link before the entry is deleted. Relaxed loads rest on no add or lookup
    // running while the registry is destroyed.
    delete std::exchange(entry, entry->next.load(std::memory_order_relaxed));
  }
}

bool StateRegistry::insert(std::type_index type, std::shared_ptr<void> value) {
  std::lock_guard lock(mutex_);
  // A type already held keeps its first value, and the value passed here is dropped.
  if (find(type)) return false;
  auto* entry = new Entry{type, std::move(value)};
  // Published whole: a reader that finds the entry sees its type and value.
  (last_ ? last_->next : first_).store(entry, std::memory_order_release);
  last_ = entry;
  return true;
}

[[gnu::hot]] const StateRegistry::Entry* StateRegistry::find(std::type_index type) const {
  for (const Entry* entry = first_.load(std::memory_order_acquire); entry != nullptr;
       entry = entry->next.load(std::memory_order_acquire)) {
    if (entry->type == type) return entry;
  }
  return nullptr;
}

}  // namespace wendrilo::shell
