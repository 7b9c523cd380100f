/*
 * Checks database names and turns an allowed one into a path in the application-data directory,
 * and tells whether two paths name the same file. Each check that needs no disk runs first: the
 * name, then the directory's own error, and only then the directory is created.
 */
#include "replica/database_path.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/data_files.h"
#include "common/private_files.h"

namespace wendrilo::replica {

namespace {

// A database's journal files: erasing or opening one as a database of its own
// would destroy the live database's committed rows.
bool names_journal_file(std::string_view name) {
  return std::ranges::any_of(kJournalSuffixes, [&](std::string_view suffix) {
    // The suffix match ignores case, so "shop-WAL" is refused like "shop-wal".
    return name.size() >= suffix.size() &&
           std::ranges::equal(name.substr(name.size() - suffix.size()), suffix, {},
                              [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  });
}

}  // namespace

bool database_name_allowed(std::string_view name) {
  // A leading "." rules out ".", ".." and hidden files in one test.
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  // Every byte of a non-ASCII character is outside the set.
  bool plain = std::ranges::all_of(name, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
  });
  // "shop.db-wal" uses only allowed characters, yet it is refused here as a journal name.
  return plain && !names_journal_file(name) && !common::is_own_data_file(name);
}

std::expected<std::filesystem::path, ReplicaError> resolve_database_path(const DataDir& dir,
                                                                              std::string_view name) {
  if (!database_name_allowed(name)) return std::unexpected(errors::DatabaseNameInvalid{std::string(name)});
  if (!dir) return std::unexpected(errors::DatabaseError{"no app data directory: " + dir.error()});
  if (auto made = common::make_private_dir(*dir); !made) {
    return std::unexpected(
        errors::DatabaseError{fmt::format("cannot create {}: {}", dir->string(), made.error().message())});
  }
  return *dir / name;
}

bool same_database_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Compares the written form without touching the disk, so "dir//shop" matches "dir/shop".
  if (a.lexically_normal() == b.lexically_normal()) return true;
  std::error_code error;
  // A missing file sets the error and answers false, so only the written form can match it.
  return std::filesystem::equivalent(a, b, error);
}

}  // namespace wendrilo::replica
