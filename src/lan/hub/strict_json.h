#pragma once

#include <optional>
#include <string_view>

#include "common/json.h"

namespace wendrilo::lan::hub {

// Parses a stored file or a request body that must not name a key twice in
// one object (a plain reader would keep only the last); none for any error,
// nesting deeper than common's limit included.
std::optional<common::json> parse_without_repeated_keys(std::string_view text);

}  // namespace wendrilo::lan::hub
