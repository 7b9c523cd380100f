#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/config.h"

namespace wendrilo::shell {

// The header text: directives in name order, each its name and its sources,
// separated by "; ".
std::string policy_text(const SecurityPolicy& policy);

// Adds the sources to the directive, after those it has.
void extend_directive(SecurityPolicy& policy, std::string_view directive, std::span<const std::string_view> sources);

}  // namespace wendrilo::shell
