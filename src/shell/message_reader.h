#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"
#include "shell/statement_args.h"

namespace wendrilo::shell {

// A bridge message as read: its value, less the arguments of each call that
// have the statement commands' shape, which are kept apart with the call's
// position (0 for a message of one call, the element's index in a batch).
struct ReadMessage {
  common::ordered_json value;
  std::vector<std::pair<std::size_t, StatementArgs>> statements;
};

// Reads the message as parse_json reads any text (the same depth limit, the
// same errors); arguments that differ from the shape in any way (another
// member, a repeated one, a nested parameter, a wrong type) stay in the value.
std::expected<ReadMessage, std::string> read_bridge_message(std::string_view text);

}  // namespace wendrilo::shell
