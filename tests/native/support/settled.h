#pragma once

#include <future>
#include <string>

#include "common/json.h"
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
                                       shell::Body body) {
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
      });
  return future;
}

inline Settled call(const shell::headless::HeadlessShell& shell, std::string command,
                    common::ordered_json args = common::ordered_json::object()) {
  return start_call(shell, std::move(command), std::move(args)).get();
}

}  // namespace wendrilo::testing
