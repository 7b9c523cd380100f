#pragma once

#include <future>
#include <string>

#include "common/json.h"
#include "shell/headless/headless_shell.h"

namespace wendrilo::testing {

// How a call settled, as the page would see it.
struct Settled {
  bool ok;
  common::ordered_json value;
};

// Starts a call; the future resolves when it settles.
inline std::future<Settled> start_call(const shell::headless::HeadlessShell& shell, std::string command,
                                       shell::Body body) {
  auto promise = std::make_shared<std::promise<Settled>>();
  auto future = promise->get_future();
  shell.invoke(std::move(command), std::move(body), [promise](bool ok, common::ordered_json value) {
    promise->set_value(Settled{ok, std::move(value)});
  });
  return future;
}

inline Settled call(const shell::headless::HeadlessShell& shell, std::string command,
                    common::ordered_json args = common::ordered_json::object()) {
  return start_call(shell, std::move(command), std::move(args)).get();
}

}  // namespace wendrilo::testing
