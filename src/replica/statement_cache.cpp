#include "replica/statement_cache.h"

#include <algorithm>

namespace wendrilo::replica {

CachedStatement* StatementCache::find(std::string_view sql) {
  auto hit = std::ranges::find_if(entries_, [&](const auto& entry) { return entry.first == sql; });
  if (hit == entries_.end()) return nullptr;
  std::rotate(hit, hit + 1, entries_.end());
  return &entries_.back().second;
}

CachedStatement* StatementCache::insert(std::string sql, Statement statement) {
  if (entries_.size() == CAPACITY) entries_.erase(entries_.begin());
  entries_.emplace_back(std::move(sql), CachedStatement{std::move(statement)});
  return &entries_.back().second;
}

}  // namespace wendrilo::replica
