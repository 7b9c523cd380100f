#pragma once

#include <expected>
#include <span>
#include <string_view>

#include "replica/replica_error.h"
#include "replica/allowlists.h"

namespace wendrilo::replica {

// The statement gate, run before the database lock is taken: a refused text
// never waits for the lock and never reaches SQLite. Refusals are DATABASE_ERROR.
std::expected<void, ReplicaError> admit_statement(std::string_view door, std::span<const StatementShape> allowlist,
                                                       std::string_view sql);

// The read door's check: PRAGMAs outside READ_PRAGMAS and transaction control
// are refused, also behind EXPLAIN.
std::expected<void, ReplicaError> admit_read(std::string_view sql);

}  // namespace wendrilo::replica
