/*
 * Changes which file a ReplicaState's one connection slot holds: opening, closing and erasing
 * databases. The open and destroy steps resolve the name into the data directory before with_slot
 * takes the lock, so a refused name never waits and never disturbs the open connection. Under the
 * lock, an open replaces a connection to another file, and destroy drops a connection to the file
 * before erasing anything.
 */
#include "replica/database_files.h"

#include <fmt/format.h>

#include <array>

#include "replica/database_path.h"
#include "common/utf8.h"

namespace wendrilo::replica {

std::expected<std::string, ReplicaError> open_database(ReplicaState& state, const DataDir& data_dir,
                                                            std::string_view filename) {
  auto path = resolve_database_path(data_dir, filename);
  if (!path) return std::unexpected(path.error());
  return state.with_slot([&](std::optional<Connection>& slot) -> std::expected<std::string, ReplicaError> {
    if (slot) {
      // The same file again keeps the connection, its pragmas and its cache.
      if (same_database_file(slot->main_file(), *path)) return common::lossy_utf8(path->string());
      // The old connection closes before the new one opens; if the open then fails, the slot stays
      // empty.
      slot.reset();
    }
    auto opened = Connection::open(*path);
    if (!opened) return std::unexpected(opened.error());
    slot.emplace(std::move(*opened));
    return common::lossy_utf8(path->string());
  });
}

void close_database(ReplicaState& state) {
  state.with_slot([](std::optional<Connection>& slot) { slot.reset(); });
}

std::expected<void, ReplicaError> destroy_database(ReplicaState& state, const DataDir& data_dir,
                                                        std::string_view filename) {
  auto path = resolve_database_path(data_dir, filename);
  if (!path) return std::unexpected(path.error());
  return state.with_slot([&](std::optional<Connection>& slot) -> std::expected<void, ReplicaError> {
    // Dropped first so that the connection and its log copier finish with the files before they
    // are removed.
    if (slot && same_database_file(slot->main_file(), *path)) slot.reset();
    // The main file goes first. Removing a missing file is not an error, so it is skipped. The
    // first failure stops the loop and leaves the later files in place.
    for (std::string_view suffix : std::array<std::string_view, 4>{"", "-wal", "-shm", "-journal"}) {
      auto file = *path;
      file += suffix;
      std::error_code error;
      std::filesystem::remove(file, error);
      if (error) {
        return std::unexpected(
            errors::DatabaseError{fmt::format("cannot erase {}{}: {}", path->string(), suffix, error.message())});
      }
    }
    return {};
  });
}

}  // namespace wendrilo::replica
