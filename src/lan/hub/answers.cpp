/*
 * Builds the JSON answers the hub composes itself. Every refusal puts error_body's three-field
 * body inside json_answer, which adds the content-type and relay headers. Refusals are sent as
 * 503, and those of the pair endpoint as 403.
 */
#include "lan/hub/answers.h"

namespace wendrilo::lan::hub {

namespace {

constexpr unsigned kRefusedStatus = 503;
constexpr unsigned kPairingRefusedStatus = 403;

}  // namespace

HubAnswer json_answer(unsigned status, const common::json& value) {
  return HubAnswer{status, {{"content-type", "application/json"}, {"X-Wendrilo-Relay", "lan"}}, common::dump_json(value)};
}

common::json error_body(const HubRefusal& refusal, std::optional<std::string_view> extra) {
  std::string detail(refusal.en);
  // The extra text is joined with ": " to the English text only; the Arabic text is sent as it is.
  if (extra) {
    detail += ": ";
    detail += *extra;
  }
  return common::json{{"detail", detail}, {"detailAr", refusal.ar}, {"message", refusal.code}};
}

HubAnswer refusal_answer(const HubRefusal& refusal) { return json_answer(kRefusedStatus, error_body(refusal)); }

HubAnswer refusal_answer_with_detail(const HubRefusal& refusal, std::string_view detail) {
  return json_answer(kRefusedStatus, error_body(refusal, detail));
}

HubAnswer pairing_refused_answer() { return json_answer(kPairingRefusedStatus, error_body(kPairingRefused)); }

}  // namespace wendrilo::lan::hub
