#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

namespace wendrilo::lan::hub {

// One request the hub sends to the cloud on a till's behalf or its own.
struct CloudRequest {
  std::string method;
  std::string path;  // starts with "/", may carry a query
  std::optional<std::string> token;
  std::optional<std::string> device;  // sent as X-Device-Id
  std::optional<std::string> content_type;
  std::optional<std::string> relay_tag;  // sent as X-Wendrilo-Relay
  std::optional<std::string> body;
};

struct CloudReply {
  std::uint16_t status = 0;
  std::optional<std::string> content_type;  // only when every byte is a tab or visible ASCII
  std::string body;
};

// The hub's HTTP(S) client to the cloud: 3 s to connect, 15 s for the whole
// exchange, user agent "wendrilo-lan-hub", connections kept alive and reused,
// no proxy, the system's trust roots. Safe to share between tasks.
class CloudClient {
 public:
  // The error is why the TLS context cannot be set up.
  static std::expected<std::unique_ptr<CloudClient>, std::string> create(std::string base_url);
  ~CloudClient();
  CloudClient(const CloudClient&) = delete;
  CloudClient& operator=(const CloudClient&) = delete;

  // The base URL without its trailing slashes.
  const std::string& base_url() const { return base_; }

  // No reply for any failure; the reason is not shown anywhere, callers only
  // learn that the cloud did not answer. Holds no lock while it waits.
  boost::asio::awaitable<std::optional<CloudReply>> send(CloudRequest request);

  // Closes the kept connections; called before their runtime goes.
  void drop_idle();

 private:
  struct Pool;
  CloudClient(std::string base, std::unique_ptr<Pool> pool);
  std::string base_;
  std::unique_ptr<Pool> pool_;
};

}  // namespace wendrilo::lan::hub
