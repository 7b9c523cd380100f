#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "replica/replica_error.h"
#include "replica/database_path.h"
#include "replica/replica_state.h"

namespace wendrilo::replica {

// Opens the named database, or keeps it when it is the one already open, and
// answers its path. A failed open leaves no database open; a refused name
// leaves the open one alone.
std::expected<std::string, ReplicaError> open_database(ReplicaState& state, const DataDir& data_dir,
                                                            std::string_view filename);

// Closes the open database, if any.
void close_database(ReplicaState& state);

// Closes the named database if it is the open one, then erases its file and
// its journal files. A file that is missing is skipped.
std::expected<void, ReplicaError> destroy_database(ReplicaState& state, const DataDir& data_dir,
                                                        std::string_view filename);

}  // namespace wendrilo::replica
