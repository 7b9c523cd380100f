#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "shell/app_handle.h"
#include "shell/invoke.h"

namespace wendrilo::shell::plugins {

// The call's argument object; an empty object when it has none (or sent bytes).
const common::ordered_json& arguments(const Invoke& call);

// The member when it is a string / an unsigned integer; nothing otherwise.
std::optional<std::string> text_member(const common::ordered_json& object, std::string_view key);
std::optional<std::uint64_t> number_member(const common::ordered_json& object, std::string_view key);
bool flag_member(const common::ordered_json& object, std::string_view key, bool fallback);

// A callback channel of the page, passed as the member {"__wnChannel": id}.
struct Channel {
  std::uint64_t id;
  ChannelSink sink;
  void send(common::ordered_json message) const;
};

// The channel the member names; nothing when the member is not a channel.
std::optional<Channel> channel_member(const Invoke& call, std::string_view key);

// A plugin's own refusal: "<plugin>.<command>: <detail>".
void refuse(Invoke& call, std::string_view plugin, std::string_view command, std::string_view detail);

// The window's desktop services; without a window the call is refused and the
// answer is null.
std::shared_ptr<Desktop> desktop_or_refuse(const AppHandle& app, Invoke& call, std::string_view plugin,
                                           std::string_view command);

}  // namespace wendrilo::shell::plugins
