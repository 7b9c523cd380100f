#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <boost/asio/awaitable.hpp>

namespace wendrilo::lan::hub {

// Lets one flush run per tenant go at a time; a second run for the same
// tenant waits its turn without holding a thread, so no batch goes twice.
class TenantGate {
 public:
  boost::asio::awaitable<void> enter(std::string tenant);
  // Hands the tenant to the next waiting run, or frees it.
  void leave(const std::string& tenant);

 private:
  std::mutex lock_;
  // A tenant present here is busy; its queue wakes the runs that wait.
  std::map<std::string, std::deque<std::function<void()>>, std::less<>> busy_;
};

// Holds a tenant's turn until the scope ends.
class TenantTurn {
 public:
  TenantTurn(TenantGate& gate, std::string tenant) : gate_(gate), tenant_(std::move(tenant)) {}
  ~TenantTurn() { gate_.leave(tenant_); }
  TenantTurn(const TenantTurn&) = delete;
  TenantTurn& operator=(const TenantTurn&) = delete;

 private:
  TenantGate& gate_;
  std::string tenant_;
};

}  // namespace wendrilo::lan::hub
