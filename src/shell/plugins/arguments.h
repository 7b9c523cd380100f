#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "shell/invoke.h"

namespace wendrilo::shell::plugins {

// The call's argument object; an empty object when it has none (or sent bytes).
const common::ordered_json& arguments(const Invoke& call);

// The member when it is a string / an unsigned integer; nothing otherwise.
std::optional<std::string> text_member(const common::ordered_json& object, std::string_view key);
std::optional<std::uint64_t> number_member(const common::ordered_json& object, std::string_view key);
bool flag_member(const common::ordered_json& object, std::string_view key, bool fallback);

// A plugin's own refusal: "<plugin>.<command>: <detail>".
void refuse(Invoke& call, std::string_view plugin, std::string_view command, std::string_view detail);

}  // namespace wendrilo::shell::plugins
