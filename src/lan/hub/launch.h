#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lan/hub/cert_error.h"
#include "lan/hub/hub_server.h"
#include "lan/hub/hub_state.h"

namespace boost::asio {
class io_context;
}

namespace wendrilo::lan::hub {

class Advertisement;

// What a hub is started with.
struct HubConfig {
  std::string cloud_url;
  std::filesystem::path database;  // the relay buffer, "lan-hub.sqlite3" in the data directory
  std::string hub_id;
  std::string name = "Wendrilo";
  std::optional<std::filesystem::path> web_root;
  std::size_t pull_limit = 500;
  std::string bind;
  std::uint16_t port = 7431;
  bool advertise = true;
  ServerLimits limits;
};

// Why a start failed; the text is what the settings screen shows.
struct HubStartError {
  enum class Kind { listen, relay_buffer, http_client, runtime, certificate };
  Kind kind;
  std::string cause;  // for a certificate error, the certificate error's text
  std::string where;  // the address and port, or the database path

  std::string text() const;
};

// A hub that serves: two "wendrilo-hub" threads, each running a runtime of
// its own, the listener's address and the state its handlers share.
class RunningHub {
 public:
  RunningHub(std::vector<std::unique_ptr<boost::asio::io_context>> runtimes, std::vector<std::thread> threads,
             std::shared_ptr<HubState> state, std::uint16_t port);
  ~RunningHub();
  RunningHub(const RunningHub&) = delete;
  RunningHub& operator=(const RunningHub&) = delete;

  HubState& state() const { return *state_; }
  const std::shared_ptr<HubState>& shared_state() const { return state_; }
  std::uint16_t port() const { return port_; }
  void advertise(std::unique_ptr<Advertisement> advertisement);

 private:
  friend void stop_hub(std::unique_ptr<RunningHub> hub);
  std::vector<std::unique_ptr<boost::asio::io_context>> runtimes_;
  std::vector<std::thread> threads_;
  std::shared_ptr<HubState> state_;
  std::uint16_t port_ = 0;
  std::unique_ptr<Advertisement> advertisement_;
};

// Opens the buffer, makes sure of the key and certificate, binds, and starts
// the server and the flush task. Blocks until the hub serves or has failed;
// files already written stay.
std::expected<std::unique_ptr<RunningHub>, HubStartError> launch_hub(const HubConfig& config);

// Withdraws the announcement and stops the runtimes; the listener is closed
// when it returns, so the same address can be bound again at once. Requests
// in flight are cut off.
void stop_hub(std::unique_ptr<RunningHub> hub);

}  // namespace wendrilo::lan::hub
