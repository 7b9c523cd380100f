#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "replica/replica_error.h"
#include "common/json.h"
#include "replica/replica_state.h"
#include "replica/value_conversion.h"

namespace wendrilo::replica {

// The statement commands' work. Each passes the gate and converts its
// parameters before it takes the lock, so a refused call never waits for it.

// One statement without parameters (schema and transaction control), prepared afresh.
// A COMMIT sent `whole_only` commits only when no statement has failed since
// the BEGIN; otherwise it is refused, and the transaction stays open for the
// page's ROLLBACK.
std::expected<void, ReplicaError> exec_statement(ReplicaState& state, std::string_view sql, bool whole_only = false);

// One parameterised write; answers the rows it changed.
std::expected<std::uint64_t, ReplicaError> run_statement(ReplicaState& state, std::string_view sql,
                                                              const Params& params);

// The same with its values bound from where the caller holds them.
std::expected<std::uint64_t, ReplicaError> run_statement(ReplicaState& state, std::string_view sql,
                                                         const BoundValues& values);

// One read; a statement that could write runs inside the read window. Answers
// its rows written as compact JSON: an array of objects whose keys are in
// ascending byte order.
std::expected<std::string, ReplicaError> select_rows(ReplicaState& state, std::string_view sql,
                                                     const Params& params);
std::expected<std::string, ReplicaError> select_rows(ReplicaState& state, std::string_view sql,
                                                     const BoundValues& values);

// Ends the read window; a failure is dropped, as the window must close on every path.
void close_read_window(Connection& connection);

}  // namespace wendrilo::replica
