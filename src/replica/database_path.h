#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "replica/replica_error.h"

namespace wendrilo::replica {

// A database's journal files: its path with each of these appended.
inline constexpr std::array<std::string_view, 3> kJournalSuffixes{"-wal", "-shm", "-journal"};

// 1 to 128 bytes of ASCII letters, digits, "-", "." and "_", not starting with
// ".": no separator, drive, parent reference or URI can get through, so the
// file always lies directly in the application-data directory. A journal
// file's name and the program's own files there are refused too.
bool database_name_allowed(std::string_view name);

// The application-data directory as resolved, or why there is none.
using DataDir = std::expected<std::filesystem::path, std::string>;

// The database's path in the application-data directory, which is created when
// missing. Refuses the name with DATABASE_NAME_INVALID before touching the disk.
std::expected<std::filesystem::path, ReplicaError> resolve_database_path(const DataDir& data_dir,
                                                                              std::string_view name);

// Whether two paths name the same database file: written alike up to
// separators, or the same file on disk (SQLite may report a resolved link).
bool same_database_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace wendrilo::replica
