#pragma once

#include <future>
#include <string>
#include <vector>

#include "common/json.h"
#include "shell/bridge.h"
#include "shell/headless/headless_shell.h"

namespace wendrilo::testing {

// How a call settled, as the page would see it, and the JSON text it received.
struct Settled {
  bool ok;
  common::ordered_json value;
  std::string text;
};

// Starts a call; the future resolves when it settles.
inline std::future<Settled> start_call(const shell::headless::HeadlessShell& shell, std::string command,
                                       shell::Body body, shell::BatchPlace batch = {}) {
  auto promise = std::make_shared<std::promise<Settled>>();
  auto future = promise->get_future();
  shell.invoke(
      std::move(command), std::move(body),
      [promise](bool ok, common::ordered_json value) {
        auto text = common::dump_json(value);
        promise->set_value(Settled{ok, std::move(value), std::move(text)});
      },
      {},
      [promise](std::string_view json) {
        auto value = common::parse_json<common::ordered_json>(json);
        promise->set_value(Settled{true, value ? std::move(*value) : common::ordered_json(), std::string(json)});
      },
      std::move(batch));
  return future;
}

// Sends one message of the page's bridge, as the window takes it apart; answers
// how each of its calls settled, in the message's order.
inline std::vector<Settled> send_message(const shell::headless::HeadlessShell& shell, std::string_view message) {
  std::vector<std::future<Settled>> answers;
  shell::route_message(
      message,
      [&](shell::BridgeCall call, shell::BatchPlace place) {
        answers.push_back(start_call(shell, std::move(call.command), std::move(call.body), std::move(place)));
      },
      [&](const shell::UnreadableCall& call) {
        std::promise<Settled> refused;
        const auto text = shell::unreadable_call_text(call);
        refused.set_value(Settled{false, text, common::dump_json(common::ordered_json(text))});
        answers.push_back(refused.get_future());
      });
  std::vector<Settled> settled;
  for (auto& answer : answers) settled.push_back(answer.get());
  return settled;
}

inline Settled call(const shell::headless::HeadlessShell& shell, std::string command,
                    common::ordered_json args = common::ordered_json::object()) {
  return start_call(shell, std::move(command), std::move(args)).get();
}

}  // namespace wendrilo::testing
