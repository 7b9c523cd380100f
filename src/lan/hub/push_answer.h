#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lan/hub/relay_events.h"

namespace wendrilo::lan::hub {

// A cloud's answer to a push, as far as it settles events. Only an object
// with a non-negative integer "applied", an array "duplicates" and a
// non-negative integer "latestVersion" ("rejected" an array when present) is
// one: a gateway's page, {} or an empty body must never settle a sale.
struct PushAnswer {
  std::uint64_t applied = 0;
  std::set<std::string, std::less<>> duplicates;
  std::map<std::string, std::string> rejected;  // event id -> reason
};

std::optional<PushAnswer> read_push_answer(std::string_view body);

// What an answer says of one batch. The events it neither rejects nor names
// as duplicates are accepted only when "applied" counts exactly them; it
// cannot say which of them it applied otherwise, so they stay to be sent
// again (the cloud knows a repeat by its event id).
struct BatchAccount {
  std::vector<std::pair<const RelayEvent*, std::string>> refused;
  std::vector<std::string> accepted;
  std::size_t unaccounted = 0;
};

BatchAccount account_for(const std::vector<RelayEvent>& batch, const PushAnswer& answer);

}  // namespace wendrilo::lan::hub
