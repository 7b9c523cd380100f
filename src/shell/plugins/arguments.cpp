/*
 * Helpers the plugins share for reading a call's JSON arguments: each answers nothing or a
 * fallback instead of failing on a missing or mistyped member. The file also holds the common
 * refusal text and the check for a window.
 */
#include "shell/plugins/arguments.h"

#include <fmt/format.h>

namespace wendrilo::shell::plugins {

const common::ordered_json& arguments(const Invoke& call) {
  static const common::ordered_json empty = common::ordered_json::object();
  // A body of raw bytes and a JSON body that is not an object both yield the static empty object,
  // so lookups on the result never need a type check.
  const auto* args = std::get_if<common::ordered_json>(&call.body);
  return args && args->is_object() ? *args : empty;
}

std::optional<std::string> text_member(const common::ordered_json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::uint64_t> number_member(const common::ordered_json& object, std::string_view key) {
  auto it = object.find(key);
  // Negative and fractional numbers fail this test, so {"rid": -1} or {"rid": 1.5} gives nothing.
  if (it == object.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::uint64_t>();
}

bool flag_member(const common::ordered_json& object, std::string_view key, bool fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

void Channel::send(common::ordered_json message) const {
  // Without a sink the message is dropped.
  if (sink) sink(id, std::move(message));
}

std::optional<Channel> channel_member(const Invoke& call, std::string_view key) {
  auto it = arguments(call).find(key);
  if (it == arguments(call).end() || !it->is_object()) return std::nullopt;
  auto id = number_member(*it, "__wnChannel");
  if (!id) return std::nullopt;
  return Channel{*id, call.channels};
}

std::shared_ptr<Desktop> desktop_or_refuse(const AppHandle& app, Invoke& call, std::string_view plugin,
                                           std::string_view command) {
  auto desktop = app.desktop();
  // After this refusal the caller must not answer again; the null return is its signal to stop.
  if (!desktop) refuse(call, plugin, command, "needs the program's window");
  return desktop;
}

void refuse(Invoke& call, std::string_view plugin, std::string_view command, std::string_view detail) {
  call.responder.reject(fmt::format("{}.{}: {}", plugin, command, detail));
}

}  // namespace wendrilo::shell::plugins
