/*
 * Looks up prepared statements by a linear scan of at most CAPACITY entries; every find or insert
 * stamps its entry with the next value of one shared counter.
 */
#include "replica/statement_cache.h"

#include <algorithm>

namespace wendrilo::replica {

[[gnu::hot]] CachedStatement* StatementCache::find(std::string_view sql) {
  for (Entry& entry : entries_) {
    if (entry.sql == sql) {
      entry.used = ++uses_;
      return &entry.cached;
    }
  }
  return nullptr;
}

CachedStatement* StatementCache::insert(std::string sql, Statement statement) {
  if (entries_.size() < CAPACITY) {
    return &entries_.emplace_back(std::move(sql), CachedStatement{std::move(statement)}, ++uses_).cached;
  }
  // When full, the lowest stamp marks the least recently used entry; assigning over it finalises
  // its old statement through the Finalize deleter.
  Entry& oldest = *std::ranges::min_element(entries_, {}, &Entry::used);
  oldest = Entry{std::move(sql), CachedStatement{std::move(statement)}, ++uses_};
  return &oldest.cached;
}

}  // namespace wendrilo::replica
