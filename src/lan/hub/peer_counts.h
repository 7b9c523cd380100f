#pragma once

#include <cstddef>
#include <map>
#include <mutex>

#include <boost/asio/ip/address.hpp>

namespace wendrilo::lan::hub {

// Open connections by peer address, shared by the hub's workers, so that one
// device cannot take every connection the hub serves.
class PeerCounts {
 public:
  // Counts one more connection of the address; false, counting nothing, when
  // it holds `limit` already.
  bool enter(const boost::asio::ip::address& peer, std::size_t limit);
  void leave(const boost::asio::ip::address& peer);

 private:
  std::mutex lock_;
  std::map<boost::asio::ip::address, std::size_t> open_;
};

}  // namespace wendrilo::lan::hub
