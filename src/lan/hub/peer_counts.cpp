#include "lan/hub/peer_counts.h"

namespace wendrilo::lan::hub {

bool PeerCounts::enter(const boost::asio::ip::address& peer, std::size_t limit) {
  std::lock_guard held(lock_);
  std::size_t& open = open_[peer];
  if (open >= limit) {
    if (open == 0) open_.erase(peer);
    return false;
  }
  ++open;
  return true;
}

void PeerCounts::leave(const boost::asio::ip::address& peer) {
  std::lock_guard held(lock_);
  const auto found = open_.find(peer);
  if (found != open_.end() && --found->second == 0) open_.erase(found);
}

}  // namespace wendrilo::lan::hub
