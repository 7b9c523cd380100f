/*
 * Turns a command's typed result into an Answer. A failure becomes the rejected {"code","message"}
 * object from command_error_json, and a success becomes the resolved JSON value.
 */
#include "app/answers.h"

namespace wendrilo::app {

Answer respond_unit(std::expected<void, CommandError> result) {
  if (!result) return std::unexpected(command_error_json(result.error()));
  // A command with no value resolves with JSON null.
  return common::ordered_json(nullptr);
}

Answer respond_count(std::expected<std::uint64_t, CommandError> result) {
  if (!result) return std::unexpected(command_error_json(result.error()));
  return common::ordered_json(*result);
}

Answer respond_text(std::expected<std::string, CommandError> result) {
  if (!result) return std::unexpected(command_error_json(result.error()));
  return common::ordered_json(std::move(*result));
}

Answer respond_json(std::expected<common::ordered_json, CommandError> result) {
  if (!result) return std::unexpected(command_error_json(result.error()));
  return std::move(*result);
}

}  // namespace wendrilo::app
