#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "app/command_error.h"
#include "common/json.h"

namespace wendrilo::app {

// How a call settles: the value it resolves with, or the value it rejects with.
// Command answers keep the field order their command wrote them in.
using Answer = std::expected<common::ordered_json, common::ordered_json>;

Answer respond_unit(std::expected<void, CommandError> result);
Answer respond_count(std::expected<std::uint64_t, CommandError> result);
Answer respond_text(std::expected<std::string, CommandError> result);
// For commands that write their own JSON answer.
Answer respond_json(std::expected<common::ordered_json, CommandError> result);

}  // namespace wendrilo::app
