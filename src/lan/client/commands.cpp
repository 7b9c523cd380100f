/*
 * Handles the LAN client's page commands. Each handler fetches the shared LanClient state, reads
 * its arguments in a fixed order, and settles the call once with a JSON answer. Reading stops at
 * the first missing state or argument, and the handler then returns without settling the call
 * itself. Listing and forgetting work on the pairings stored in the client's data directory, while
 * probing and pairing reach the hub at the given host and port.
 */
#include "lan/client/commands.h"

#include "lan/client/hub_address.h"
#include "lan/client/hub_exchange.h"
#include "lan/client/lan_client.h"
#include "lan/client/outcomes.h"
#include "lan/client/pairing.h"
#include "lan/client/pairing_store.h"
#include "lan/client/pin_digits.h"
#include "lan/client/runtime.h"

namespace wendrilo::lan::client {

using common::ordered_json;

namespace {

struct HubAddress {
  std::string host;
  std::uint16_t port;
};

// "host" then "port", in the order the page's arguments are checked.
std::optional<HubAddress> hub_address(app::Call& call) {
  auto host = call.required<std::string>("host");
  if (!host) return std::nullopt;
  auto port = call.required<std::uint16_t>("port");
  if (!port) return std::nullopt;
  return HubAddress{std::move(*host), *port};
}

ProbeOutcome probe(const HubAddress& address) {
  // Port 0, or a host that fails is_valid_hub_host, is refused before anything is sent over the
  // network.
  if (address.port == 0 || !is_valid_hub_host(address.host)) return lan_error(refusals::kHostInvalid, std::nullopt);
  auto pin = run_on_lan_runtime(probe_hub(address.host, address.port));
  if (!pin) return std::move(pin.error());
  // A pin that yields no digits still counts as probed, with empty digits.
  auto digits = pin_digits(*pin).value_or("");
  return Probed{std::move(*pin), std::move(digits)};
}

}  // namespace

void lan_paired_command(app::Call& call) {
  auto client = call.state<LanClient>("client");
  if (!client) return;
  // The stored pairings are loaded inside with_file, and the JSON list is built there as well.
  auto hubs = client->with_file([&] {
    ordered_json list = ordered_json::array();
    for (const auto& stored : load_pairings(client->data_dir())) {
      list.push_back(paired_hub_json(paired_hub_view(stored)));
    }
    return list;
  });
  call.settle(app::respond_json(std::move(hubs)));
}

void lan_unpair_command(app::Call& call) {
  auto client = call.state<LanClient>("client");
  if (!client) return;
  auto address = hub_address(call);
  if (!address) return;
  call.settle(app::respond_json(ordered_json(forget_pairing(*client, address->host, address->port))));
}

void lan_probe_command(app::Call& call) {
  auto client = call.state<LanClient>("client");
  if (!client) return;
  auto address = hub_address(call);
  if (!address) return;
  call.settle(app::respond_json(outcome_json(probe(*address))));
}

void lan_pair_command(app::Call& call) {
  auto client = call.state<LanClient>("client");
  if (!client) return;
  auto address = hub_address(call);
  if (!address) return;
  auto code = call.required<std::string>("code");
  if (!code) return;
  auto device_uid = call.required<std::string>("deviceUid");
  if (!device_uid) return;
  auto fingerprint = call.required<std::string>("fingerprint");
  if (!fingerprint) return;
  auto paired = pair_with_hub(*client, address->host, address->port, *code, *device_uid, *fingerprint);
  // Success and failure both become one PairOutcome, so a single outcome_json call shapes the
  // answer either way.
  const PairOutcome outcome = paired ? PairOutcome(Paired{std::move(*paired)}) : PairOutcome(std::move(paired.error()));
  call.settle(app::respond_json(outcome_json(outcome)));
}

}  // namespace wendrilo::lan::client
