/*
 * Turns each LAN command's outcome into JSON. std::visit picks the result_json overload that
 * matches the variant's active alternative: a result writes its "kind" and its fields, and a
 * LanError goes through refused_json. The three public outcome_json overloads differ only in the
 * variant type they hand to the shared any_json template.
 */
#include "lan/client/outcomes.h"

namespace wendrilo::lan::client {

namespace {

using common::ordered_json;

ordered_json result_json(const Probed& probed) {
  ordered_json out;
  out["kind"] = "probed";
  out["fingerprint"] = probed.fingerprint;
  out["pinDigits"] = probed.pin_digits;
  return out;
}

ordered_json result_json(const Paired& paired) {
  ordered_json out;
  out["kind"] = "paired";
  out["hub"] = paired_hub_json(paired.hub);
  return out;
}

ordered_json result_json(const Response& response) {
  ordered_json out;
  out["kind"] = "response";
  out["status"] = response.status;
  // A missing content type is written as an explicit JSON null rather than left out, so the
  // "contentType" key is present in every response.
  out["contentType"] = response.content_type ? ordered_json(*response.content_type) : ordered_json(nullptr);
  out["body"] = response.body;
  out["pairingForgotten"] = response.pairing_forgotten;
  return out;
}

ordered_json result_json(const LanError& refused) { return refused_json(refused); }

template <class Outcome>
ordered_json any_json(const Outcome& outcome) {
  // Each alternative of all three outcome variants needs a result_json overload above, or this
  // call does not compile.
  return std::visit([](const auto& variant) { return result_json(variant); }, outcome);
}

}  // namespace

ordered_json outcome_json(const ProbeOutcome& outcome) { return any_json(outcome); }
ordered_json outcome_json(const PairOutcome& outcome) { return any_json(outcome); }
ordered_json outcome_json(const FetchOutcome& outcome) { return any_json(outcome); }

}  // namespace wendrilo::lan::client
