#include "lan/client/commands.h"

#include "lan/client/lan_client.h"
#include "lan/client/pairing_store.h"

namespace wendrilo::lan::client {

using common::ordered_json;

void lan_paired_command(app::Call call) {
  auto client = call.state<LanClient>("client");
  if (!client) return;
  auto hubs = client->with_file([&] {
    ordered_json list = ordered_json::array();
    for (const auto& stored : load_pairings(client->data_dir())) {
      list.push_back(paired_hub_json(paired_hub_view(stored)));
    }
    return list;
  });
  call.settle(app::respond_json(std::move(hubs)));
}

void lan_unpair_command(app::Call call) {
  auto client = call.state<LanClient>("client");
  if (!client) return;
  auto host = call.required<std::string>("host");
  if (!host) return;
  auto port = call.required<std::uint16_t>("port");
  if (!port) return;
  call.settle(app::respond_json(ordered_json(forget_pairing(*client, *host, *port))));
}

}  // namespace wendrilo::lan::client
