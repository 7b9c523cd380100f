#include "lan/hub/launch.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <fmt/format.h>

#include "common/fatal.h"
#include "common/log.h"
#include "lan/hub/flush.h"
#include "lan/hub/host_name.h"
#include "lan/hub/idle_lane.h"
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
// Each worker thread runs a runtime of its own and accepts on its own copy of
// the listener, so a connection lives on the thread that took it: its steps
// never pass between threads. With one runtime shared by both, every step
// that became ready woke the other thread, and that cost a third of the CPU
// a relayed request took.
constexpr std::size_t kWorkers = 2;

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

// A second acceptor on the same listening socket, for another runtime. The
// kernel's queue of new connections is one; whichever worker is free takes
// the next.
std::expected<tcp::acceptor, std::string> copy_listener(asio::io_context& runtime, tcp::acceptor& listener) {
  const int copy = ::fcntl(listener.native_handle(), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return std::unexpected(std::string(std::strerror(errno)));
  boost::system::error_code error;
  tcp::acceptor acceptor(runtime);
  if (acceptor.assign(tcp::v4(), copy, error); error) {
    ::close(copy);
    return std::unexpected(error.message());
  }
  if (acceptor.non_blocking(true, error); error) return std::unexpected(error.message());
  return acceptor;
}

// A worker's share of the hub's connection limit: the shares add up to the
// limit, so the workers together never hold more, and while one is full the
// other still takes clients.
ServerLimits share_of(ServerLimits limits, std::size_t worker) {
  limits.connections = limits.connections / kWorkers + (worker < limits.connections % kWorkers ? 1 : 0);
  return limits;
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

RunningHub::RunningHub(std::vector<std::unique_ptr<asio::io_context>> runtimes, std::vector<std::thread> threads,
                       std::shared_ptr<HubState> state, std::uint16_t port)
    : runtimes_(std::move(runtimes)), threads_(std::move(threads)), state_(std::move(state)), port_(port) {}

RunningHub::~RunningHub() {
  advertisement_.reset();
  // All stop before any is torn down: a task ending in one may wake a task of
  // the other, and a stopped runtime drops that wake-up.
  for (auto& runtime : runtimes_) runtime->stop();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  // Tasks still suspended end here, with the listener and their connections;
  // kept cloud connections go first, while their runtime still exists.
  if (state_ && state_->cloud) state_->cloud->drop_idle();
  runtimes_.clear();
}

void RunningHub::advertise(std::unique_ptr<Advertisement> advertisement) { advertisement_ = std::move(advertisement); }

std::expected<std::unique_ptr<RunningHub>, HubStartError> launch_hub(const HubConfig& config) {
  const std::string database = config.database.string();
  auto buffer = open_relay_buffer(config.database);
  if (!buffer) return std::unexpected(HubStartError{HubStartError::Kind::relay_buffer, buffer.error(), database});
  prune_relay_buffer(*buffer);

  const auto certificate_error = [](const HubCertError& error) {
    return std::unexpected(HubStartError{HubStartError::Kind::certificate, error.text(), {}});
  };
  auto material = prepare_certificate(config.database);
  if (!material) return certificate_error(material.error());
  auto tickets = new_ticket_keys();
  if (!tickets) return certificate_error(tickets.error());
  std::vector<std::shared_ptr<asio::ssl::context>> tls;
  for (std::size_t i = 0; i < kWorkers; ++i) {
    auto context = server_tls(*material, *tickets);
    if (!context) return certificate_error(context.error());
    tls.push_back(std::move(*context));
  }

  std::vector<std::unique_ptr<asio::io_context>> runtimes;
  for (std::size_t i = 0; i < kWorkers; ++i) runtimes.push_back(std::make_unique<asio::io_context>(1));
  const auto listen_error = [&](std::string cause) {
    return HubStartError{HubStartError::Kind::listen, std::move(cause), fmt::format("{}:{}", config.bind, config.port)};
  };
  auto listener = bind_listener(*runtimes.front(), config.bind, config.port);
  if (!listener) return std::unexpected(listen_error(listener.error()));
  const std::uint16_t port = listener->local_endpoint().port();
  std::vector<tcp::acceptor> listeners;
  listeners.push_back(std::move(*listener));
  for (std::size_t i = 1; i < kWorkers; ++i) {
    auto copy = copy_listener(*runtimes[i], listeners.front());
    if (!copy) return std::unexpected(listen_error(copy.error()));
    listeners.push_back(std::move(*copy));
  }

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

  for (std::size_t i = 0; i < kWorkers; ++i) {
    asio::co_spawn(*runtimes[i], accept_loop(std::move(listeners[i]), tls[i], state, share_of(config.limits, i)),
                   fail_fast);
  }
  asio::co_spawn(*runtimes.front(), flush_task(state), fail_fast);
  std::vector<std::thread> threads;
  try {
    for (auto& runtime : runtimes) {
      threads.emplace_back([io = runtime.get()] {
        pthread_setname_np(pthread_self(), "wendrilo-hub");
        run_with_idle_lane(*io);
      });
    }
  } catch (const std::system_error& error) {
    for (auto& runtime : runtimes) runtime->stop();
    for (auto& thread : threads) thread.join();
    return std::unexpected(HubStartError{HubStartError::Kind::runtime, error.what(), {}});
  }
  auto hub = std::make_unique<RunningHub>(std::move(runtimes), std::move(threads), state, port);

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
