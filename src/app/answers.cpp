#include "app/answers.h"

#include <charconv>

namespace wendrilo::app {

Answer respond_unit(std::expected<void, CommandError> result) {
  if (!result) return std::unexpected(command_error_json(result.error()));
  return common::ordered_json(nullptr);
}

Answer respond_count(std::expected<std::uint64_t, CommandError> result) {
  if (!result) return std::unexpected(command_error_json(result.error()));
  return common::ordered_json(*result);
}

std::expected<std::string, CommandError> written_count(std::expected<std::uint64_t, CommandError> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  char digits[20];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, *result).ptr);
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
