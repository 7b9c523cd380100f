#pragma once

#include <optional>
#include <string>
#include <variant>

#include "common/json.h"
#include "lan/client/lan_error.h"
#include "lan/client/pairing_store.h"

namespace wendrilo::lan::client {

// The answers of the LAN commands: a result or a refusal, told apart by "kind".

struct Probed {
  std::string fingerprint;
  std::string pin_digits;  // empty when the pin cannot be turned into digits
};
using ProbeOutcome = std::variant<Probed, LanError>;

struct Paired {
  PairedHub hub;
};
using PairOutcome = std::variant<Paired, LanError>;

struct Response {
  int status;
  std::optional<std::string> content_type;  // none when absent or not visible ASCII
  std::string body;
  bool pairing_forgotten;
};
using FetchOutcome = std::variant<Response, LanError>;

common::ordered_json outcome_json(const ProbeOutcome& outcome);
common::ordered_json outcome_json(const PairOutcome& outcome);
common::ordered_json outcome_json(const FetchOutcome& outcome);

}  // namespace wendrilo::lan::client
