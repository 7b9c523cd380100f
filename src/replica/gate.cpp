#include "replica/gate.h"

namespace wendrilo::replica {

namespace {

std::expected<void, ReplicaError> admitted_unless(std::optional<std::string> refusal) {
  if (refusal) return std::unexpected(errors::DatabaseError{std::move(*refusal)});
  return {};
}

}  // namespace

std::expected<void, ReplicaError> admit_statement(std::string_view door, std::span<const StatementShape> allowlist,
                                                       std::string_view sql) {
  return admitted_unless(shape_refusal(door, allowlist, sql));
}

std::expected<void, ReplicaError> admit_read(std::string_view sql) {
  return admitted_unless(read_refusal(sql));
}

}  // namespace wendrilo::replica
