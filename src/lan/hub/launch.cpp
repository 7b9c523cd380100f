#include "lan/hub/launch.h"

#include <pthread.h>

#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <fmt/format.h>

#include "common/fatal.h"
#include "common/log.h"
#include "lan/hub/flush.h"
#include "lan/hub/host_name.h"
#include "lan/hub/mdns.h"
#include "lan/hub/prepare_certificate.h"
#include "lan/hub/status.h"
#include "lan/hub/tls_server.h"
#include "lan/hub/token_store.h"

namespace wendrilo::lan::hub {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

constexpr int kBacklog = 128;
constexpr int kWorkers = 2;

// A task that throws has broken an invariant: the hub never swallows it.
void fail_fast(std::exception_ptr thrown) {
  if (!thrown) return;
  try {
    std::rethrow_exception(thrown);
  } catch (const std::exception& error) {
    common::fatal(std::string("LAN hub task failed: ") + error.what());
  } catch (...) {
    common::fatal("LAN hub task failed");
  }
}

std::expected<tcp::acceptor, std::string> bind_listener(asio::io_context& runtime, const std::string& bind,
                                                        std::uint16_t port) {
  boost::system::error_code error;
  const auto address = asio::ip::make_address_v4(bind, error);
  if (error) return std::unexpected(error.message());
  tcp::acceptor listener(runtime);
  const tcp::endpoint endpoint(address, port);
  if (listener.open(endpoint.protocol(), error); error) return std::unexpected(error.message());
  if (listener.set_option(tcp::acceptor::reuse_address(true), error); error) return std::unexpected(error.message());
  if (listener.bind(endpoint, error); error) return std::unexpected(error.message());
  if (listener.listen(kBacklog, error); error) return std::unexpected(error.message());
  if (listener.non_blocking(true, error); error) return std::unexpected(error.message());
  return listener;
}

}  // namespace

std::string HubStartError::text() const {
  switch (kind) {
    case Kind::listen: return fmt::format("the hub could not listen on {}: {}", where, cause);
    case Kind::relay_buffer: return fmt::format("the relay buffer at {} is unusable: {}", where, cause);
    case Kind::http_client: return fmt::format("the hub's HTTP client could not be built: {}", cause);
    case Kind::runtime: return fmt::format("the hub runtime could not start: {}", cause);
    case Kind::certificate: return fmt::format("the hub has no usable certificate, so it will not serve: {}", cause);
  }
  return cause;
}

RunningHub::RunningHub(std::unique_ptr<asio::io_context> runtime, std::vector<std::thread> threads,
                       std::shared_ptr<HubState> state, std::uint16_t port)
    : runtime_(std::move(runtime)), threads_(std::move(threads)), state_(std::move(state)), port_(port) {}

RunningHub::~RunningHub() {
  advertisement_.reset();
  if (runtime_) runtime_->stop();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  // Tasks still suspended end here, with the listener and their connections;
  // kept cloud connections go first, while their runtime still exists.
  if (state_ && state_->cloud) state_->cloud->drop_idle();
  runtime_.reset();
}

void RunningHub::advertise(std::unique_ptr<Advertisement> advertisement) { advertisement_ = std::move(advertisement); }

std::expected<std::unique_ptr<RunningHub>, HubStartError> launch_hub(const HubConfig& config) {
  const std::string database = config.database.string();
  auto buffer = open_relay_buffer(config.database);
  if (!buffer) return std::unexpected(HubStartError{HubStartError::Kind::relay_buffer, buffer.error(), database});
  prune_relay_buffer(*buffer);

  auto material = prepare_certificate(config.database);
  if (!material) return std::unexpected(HubStartError{HubStartError::Kind::certificate, material.error().text(), {}});
  auto tls = server_tls(*material);
  if (!tls) return std::unexpected(HubStartError{HubStartError::Kind::certificate, tls.error().text(), {}});

  auto runtime = std::make_unique<asio::io_context>(kWorkers);
  auto listener = bind_listener(*runtime, config.bind, config.port);
  if (!listener) {
    return std::unexpected(
        HubStartError{HubStartError::Kind::listen, listener.error(), fmt::format("{}:{}", config.bind, config.port)});
  }
  const std::uint16_t port = listener->local_endpoint().port();

  auto tokens = token_store_from(reload_proven_tokens(*buffer));
  auto cloud = CloudClient::create(config.cloud_url);
  if (!cloud) return std::unexpected(HubStartError{HubStartError::Kind::http_client, cloud.error(), {}});

  auto state = std::make_shared<HubState>(std::move(*buffer), std::move(tokens),
                                          load_hub_pairings(material->data_dir), system_sources());
  state->cloud_url = config.cloud_url;
  state->cloud = std::move(*cloud);
  state->hub_id = config.hub_id;
  state->pin = material->pin;
  state->host = host_name();
  state->web_root = config.web_root;
  state->pull_limit = config.pull_limit;
  state->bind = config.bind;
  state->port = port;

  asio::co_spawn(*runtime, accept_loop(std::move(*listener), *tls, state, config.limits), fail_fast);
  asio::co_spawn(*runtime, flush_task(state), fail_fast);
  std::vector<std::thread> threads;
  try {
    for (int i = 0; i < kWorkers; ++i) {
      threads.emplace_back([io = runtime.get()] {
        pthread_setname_np(pthread_self(), "wendrilo-hub");
        io->run();
      });
    }
  } catch (const std::system_error& error) {
    runtime->stop();
    for (auto& thread : threads) thread.join();
    return std::unexpected(HubStartError{HubStartError::Kind::runtime, error.what(), {}});
  }
  auto hub = std::make_unique<RunningHub>(std::move(runtime), std::move(threads), state, port);

  if (config.advertise) {
    auto advertisement = advertise_hub(config.name, port, config.bind);
    if (advertisement) {
      hub->advertise(std::move(*advertisement));
    } else {
      common::log_line(fmt::format("LAN hub is not discoverable ({}); reachable at :{}", advertisement.error(), port));
    }
  }
  std::string names;
  for (const auto& name : material->names) names += (names.empty() ? "" : ", ") + name;
  std::fputs(fmt::format("[wendrilo] LAN hub certificate covers {}\n", names).c_str(), stdout);
  std::fflush(stdout);
  return hub;
}

void stop_hub(std::unique_ptr<RunningHub> hub) { hub.reset(); }

}  // namespace wendrilo::lan::hub
