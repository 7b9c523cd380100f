#include "lan/hub/push_answer.h"

#include "common/json.h"
#include "lan/hub/flush.h"

namespace wendrilo::lan::hub {

namespace {

constexpr std::uint64_t kLargestVersion = (std::uint64_t{1} << 53) - 1;

std::optional<std::uint64_t> count_member(const common::json& object, std::string_view name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_unsigned()) return std::nullopt;
  return found->get<std::uint64_t>();
}

}  // namespace

std::optional<PushAnswer> read_push_answer(std::string_view body) {
  auto parsed = common::parse_json(body);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto applied = count_member(*parsed, "applied");
  const auto version = count_member(*parsed, "latestVersion");
  const auto duplicates = parsed->find("duplicates");
  const auto rejected = parsed->find("rejected");
  if (!applied || !version || *version > kLargestVersion || duplicates == parsed->end() || !duplicates->is_array() ||
      (rejected != parsed->end() && !rejected->is_array())) {
    return std::nullopt;
  }
  PushAnswer answer{*applied, {}, read_rejections(*parsed, "rejected")};
  for (const auto& id : *duplicates) {
    if (id.is_string()) answer.duplicates.insert(id.get<std::string>());
  }
  return answer;
}

BatchAccount account_for(const std::vector<RelayEvent>& batch, const PushAnswer& answer) {
  BatchAccount account;
  std::vector<std::string> rest;
  for (const auto& event : batch) {
    if (auto found = answer.rejected.find(event.event_id); found != answer.rejected.end()) {
      account.refused.emplace_back(&event, found->second);
    } else if (answer.duplicates.contains(event.event_id)) {
      account.accepted.push_back(event.event_id);
    } else {
      rest.push_back(event.event_id);
    }
  }
  if (answer.applied == rest.size()) {
    account.accepted.insert(account.accepted.end(), rest.begin(), rest.end());
  } else {
    account.unaccounted = rest.size();
  }
  return account;
}

}  // namespace wendrilo::lan::hub
