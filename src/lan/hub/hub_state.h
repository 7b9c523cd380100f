#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "lan/hub/cloud_client.h"
#include "lan/hub/hub_pairings.h"
#include "lan/hub/hub_sources.h"
#include "lan/hub/peer_counts.h"
#include "lan/hub/relay_buffer.h"
#include "lan/hub/tenant_gate.h"
#include "lan/hub/token_store.h"

namespace wendrilo::lan::hub {

// A value and the lock that every use of it takes. A fault ends the process,
// so a lock never stays held by a holder that failed.
template <class T>
struct Guarded {
  template <class... Args>
  explicit Guarded(Args&&... args) : value(std::forward<Args>(args)...) {}
  std::mutex lock;
  T value;
};

// The state of one running hub, shared by its handlers and tasks. The token
// store's lock and the buffer's lock are never held together.
struct HubState {
  HubState(RelayBuffer relay, TokenStore proven, HubPairings loaded, HubSources from)
      : buffer(std::move(relay)), tokens(std::move(proven)), pairings(std::move(loaded)), sources(std::move(from)) {}
  HubState(const HubState&) = delete;
  HubState& operator=(const HubState&) = delete;
  // Writes pairings that a failed save left only in memory.
  ~HubState();

  std::string cloud_url;
  std::unique_ptr<CloudClient> cloud;  // none: every cloud request goes unanswered
  std::string hub_id;
  std::string pin;   // the key pin text of the hub's key
  std::string host;  // the host name taken at launch
  std::optional<std::filesystem::path> web_root;
  Guarded<RelayBuffer> buffer;
  // Under the buffer's lock: tenants a read of the buffer found nothing of,
  // with nothing buffered for them since. Their requests go to the cloud
  // without a flush first, and without reading the buffer to learn that.
  std::set<std::string, std::less<>> drained_tenants;
  std::size_t pull_limit = 500;
  Guarded<TokenStore> tokens;
  Guarded<bool> reachable{true};
  Guarded<HubPairings> pairings;
  std::string bind;
  std::uint16_t port = 0;
  HubSources sources;
  TenantGate flush_gate;
  PeerCounts peers;
};

}  // namespace wendrilo::lan::hub
