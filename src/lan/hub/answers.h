#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"
#include "lan/hub/refusals.h"

namespace wendrilo::lan::hub {

// An answer the hub composed itself, ready for the server to write: the
// server adds only its own length and date headers after these.
struct HubAnswer {
  unsigned status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// The status with "content-type: application/json" then "X-Wendrilo-Relay:
// lan", and the value as compact JSON (keys in ascending byte order, UTF-8
// written as it is).
HubAnswer json_answer(unsigned status, const common::json& value);

// {"detail","detailAr","message"}: the English text (with ": " and the extra
// text when one is given), the Arabic text, the code.
common::json error_body(const HubRefusal& refusal, std::optional<std::string_view> extra = std::nullopt);

HubAnswer refusal_answer(const HubRefusal& refusal);
HubAnswer refusal_answer_with_detail(const HubRefusal& refusal, std::string_view detail);
// 403 "lan_hub_pairing_refused": every refusal of the pair endpoint.
HubAnswer pairing_refused_answer();

}  // namespace wendrilo::lan::hub
