#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace wendrilo::lan::client {

// One refusal of the catalogue: its stable code and its texts, in which
// "{name}" stands for the hub's name.
struct LanRefusal {
  std::string_view code;
  std::string_view ar;
  std::string_view en;
};

namespace refusals {
extern const LanRefusal kHubUnreachable;
extern const LanRefusal kHostInvalid;
extern const LanRefusal kNotPaired;
extern const LanRefusal kPairingRefused;
extern const LanRefusal kPairStorageFailed;
extern const LanRefusal kPinMismatch;
}  // namespace refusals

// A refusal inside a LAN command's answer, texts ready to show.
struct LanError {
  std::string code;
  std::optional<std::string> hub_name;
  std::string ar;
  std::string en;
};

// Fills the refusal's texts with the hub's name, or "-" without one.
LanError lan_error(const LanRefusal& refusal, std::optional<std::string> hub_name);

// The refusal as an outcome: "kind" "refused", then its four keys.
common::ordered_json refused_json(const LanError& error);

}  // namespace wendrilo::lan::client
