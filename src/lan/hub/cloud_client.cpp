// Everything of Beast for the hub's client lives in this file: it is slow to compile.
#include "lan/hub/cloud_client.h"

#include <chrono>
#include <mutex>
#include <variant>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <openssl/x509v3.h>

#include "common/tls_policy.h"
#include "updater/url.h"

namespace wendrilo::lan::hub {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// The connect limit bounds resolving, the TCP connect and, for HTTPS, the handshake, each time
// open runs.
constexpr auto kConnectLimit = std::chrono::seconds(3);
constexpr auto kExchangeLimit = std::chrono::seconds(15);
// Delivers the error code as the first tuple element instead of throwing, so every await below
// checks it by hand.
constexpr auto kNoError = asio::as_tuple(asio::use_awaitable);
constexpr std::string_view kUserAgent = "wendrilo-lan-hub";
// A cloud answer larger than this is treated as no answer rather than held in memory.
constexpr std::size_t kBodyLimit = 64 * 1024 * 1024;
// Idle connections kept per origin; more are closed when their exchange ends.
constexpr std::size_t kIdleLimit = 16;

// Plain sockets, not Beast's timed streams: a kept connection passes between
// tasks on either worker, and a timed stream's own timer would still touch it
// from the task that used it last. Each exchange bounds itself instead.
using Plain = tcp::socket;
using Secure = asio::ssl::stream<tcp::socket>;

// A pooled connection is reused only for the same scheme, host and port.
struct Origin {
  bool secure = false;
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const Origin&) const = default;
};

struct Connection {
  Origin origin;
  std::variant<std::unique_ptr<Plain>, std::unique_ptr<Secure>> stream;
};

// True when every byte is a tab or printable ASCII 0x20 to 0x7E, so a content type with bytes
// above 0x7E is dropped.
bool visible(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
  }
  return true;
}

// Rejects control bytes other than tab, and DEL, which keeps CR and LF out of the header values
// sent; bytes above 0x7F pass.
bool field_value(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) return false;
  }
  return true;
}

// The TCP socket under either stream kind; take uses it to compare executors.
tcp::socket& lowest(Connection& connection) {
  return std::visit([](auto& stream) -> tcp::socket& { return beast::get_lowest_layer(*stream); }, connection.stream);
}

// The operation's result, or none when the deadline came first (the
// operation is then cancelled and its connection must not be used again).
template <class T>
asio::awaitable<std::optional<T>> within(asio::awaitable<T> operation, Clock::time_point deadline) {
  using namespace asio::experimental::awaitable_operators;
  // The operation races a timer set to the deadline, and the awaitable operators cancel whichever
  // loses.
  asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
  auto first = co_await (std::move(operation) || timer.async_wait(kNoError));
  // Index 0 is the operation. Any other index means the timer finished first, whatever its error
  // code.
  if (first.index() != 0) co_return std::nullopt;
  co_return std::move(std::get<0>(first));
}

// Builds an HTTP/1.1 keep-alive request, or returns none when the token or any extra header value
// holds a control byte. A method name Beast does not recognise is sent as GET.
std::optional<http::request<http::string_body>> build_message(CloudRequest& request, const updater::Url& url) {
  http::verb verb = http::string_to_verb(request.method);
  if (verb == http::verb::unknown) verb = http::verb::get;
  http::request<http::string_body> message{verb, url.target, 11};
  message.set(http::field::host, updater::host_header(url));
  message.set(http::field::user_agent, kUserAgent);
  if (request.token) {
    if (!field_value(*request.token)) return std::nullopt;
    message.set(http::field::authorization, "Bearer " + *request.token);
  }
  message.set(http::field::accept, "application/json");
  const std::pair<std::string_view, const std::optional<std::string>*> named[] = {
      {"X-Device-Id", &request.device}, {"X-Wendrilo-Relay", &request.relay_tag}, {"Content-Type", &request.content_type}};
  for (const auto& [name, value] : named) {
    if (!*value) continue;
    if (!field_value(**value)) return std::nullopt;
    message.set(name, **value);
  }
  // The body is moved out of the request, which send took by value.
  if (request.body) message.body() = std::move(*request.body);
  message.keep_alive(true);
  // Sets the length framing headers to match the body before sending.
  message.prepare_payload();
  return message;
}

}  // namespace

// The TLS context and idle connections shared by every send. The lock guards only idle and is
// never held across an await; take and give_back run without suspending.
struct CloudClient::Pool {
  asio::ssl::context tls{asio::ssl::context::tls_client};
  std::mutex lock;
  std::vector<Connection> idle;

  std::optional<Connection> take(const Origin& origin, const asio::any_io_executor& executor) {
    std::lock_guard held(lock);
    for (auto it = idle.begin(); it != idle.end(); ++it) {
      // A connection is handed only to a task on the executor its socket was created with, so its
      // handlers keep running there.
      if (it->origin == origin && lowest(*it).get_executor() == executor) {
        Connection found = std::move(*it);
        idle.erase(it);
        return found;
      }
    }
    return std::nullopt;
  }

  void give_back(Connection connection) {
    std::lock_guard held(lock);
    // The limit counts idle connections of all origins together. A connection over the limit is
    // destroyed here, which closes it.
    if (idle.size() < kIdleLimit) idle.push_back(std::move(connection));
  }

  asio::awaitable<std::optional<Connection>> open(const Origin& origin) {
    auto executor = co_await asio::this_coro::executor;
    // The outer optional is empty on timeout, and the inner one is empty when connecting failed.
    auto opened = co_await within(connect(executor, origin), Clock::now() + kConnectLimit);
    if (!opened || !*opened) co_return std::nullopt;
    co_return std::move(**opened);
  }

  asio::awaitable<std::optional<Connection>> connect(asio::any_io_executor executor, Origin origin) {
    tcp::resolver resolver(executor);
    auto [resolve_error, endpoints] = co_await resolver.async_resolve(origin.host, std::to_string(origin.port), kNoError);
    if (resolve_error || endpoints.empty()) co_return std::nullopt;
    Connection connection{origin, {}};
    if (!origin.secure) {
      auto socket = std::make_unique<Plain>(executor);
      auto [error, endpoint] = co_await asio::async_connect(*socket, endpoints, kNoError);
      if (error) co_return std::nullopt;
      socket->set_option(tcp::no_delay(true));
      connection.stream = std::move(socket);
      co_return connection;
    }
    auto stream = std::make_unique<Secure>(executor, tls);
    SSL* ssl = stream->native_handle();
    boost::system::error_code not_ip;
    // make_address succeeds only for a literal IP. The certificate is then checked against that IP
    // and no SNI is set; a host name is sent as SNI and checked against the certificate.
    asio::ip::make_address(origin.host, not_ip);
    if (!not_ip) {
      if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), origin.host.c_str()) != 1) co_return std::nullopt;
    } else if (SSL_set_tlsext_host_name(ssl, origin.host.c_str()) != 1 || SSL_set1_host(ssl, origin.host.c_str()) != 1) {
      co_return std::nullopt;
    }
    auto [error, endpoint] = co_await asio::async_connect(stream->next_layer(), endpoints, kNoError);
    if (error) co_return std::nullopt;
    stream->next_layer().set_option(tcp::no_delay(true));
    auto [handshake_error] = co_await stream->async_handshake(asio::ssl::stream_base::client, kNoError);
    if (handshake_error) co_return std::nullopt;
    connection.stream = std::move(stream);
    co_return connection;
  }
};

// An exchange's end: the reply, and whether the connection may carry another.
struct Exchanged {
  // Empty when the write or the read failed.
  std::optional<CloudReply> reply;
  // True only when the response allows keep-alive and no bytes past it were read.
  bool reusable = false;
  bool sent_nothing_back = false;  // the peer closed before any byte of an answer
};

template <class Stream>
asio::awaitable<Exchanged> round_trip(Stream& stream, const http::request<http::string_body>& message) {
  // A failed write counts as nothing sent back, so a reused connection gets its retry.
  auto [write_error, written] = co_await http::async_write(stream, message, kNoError);
  if (write_error) co_return Exchanged{.sent_nothing_back = true};
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(kBodyLimit);
  // A reply to HEAD has headers but no body, so the parser must not wait for one.
  parser.skip(message.method() == http::verb::head);
  auto [read_error, read] = co_await http::async_read(stream, buffer, parser, kNoError);
  if (read_error) {
    // End of stream, EOF or a reset with zero bytes read marks a kept connection the peer had
    // closed. A reset after part of a status line has arrived is not retried.
    const bool nothing = read_error == http::error::end_of_stream || read_error == asio::error::eof ||
                         read_error == asio::error::connection_reset;
    co_return Exchanged{.sent_nothing_back = nothing && read == 0};
  }
  auto& response = parser.get();
  CloudReply reply{static_cast<std::uint16_t>(response.result_int()), std::nullopt, std::move(response.body())};
  if (auto found = response.find(http::field::content_type); found != response.end() && visible(found->value())) {
    reply.content_type = std::string(found->value());
  }
  // Leftover bytes in the buffer would belong to no request, so such a connection is not pooled
  // again.
  co_return Exchanged{std::move(reply), response.keep_alive() && buffer.size() == 0};
}

CloudClient::CloudClient(std::string base, std::unique_ptr<Pool> pool) : base_(std::move(base)), pool_(std::move(pool)) {}
CloudClient::~CloudClient() = default;

std::expected<std::unique_ptr<CloudClient>, std::string> CloudClient::create(std::string base_url) {
  while (!base_url.empty() && base_url.back() == '/') base_url.pop_back();
  auto pool = std::make_unique<Pool>();
  boost::system::error_code error;
  pool->tls.set_default_verify_paths(error);
  if (error) return std::unexpected("the system's trusted certificates cannot be loaded: " + error.message());
  pool->tls.set_verify_mode(asio::ssl::verify_peer);
  if (!common::apply_tls_policy(pool->tls.native_handle())) {
    return std::unexpected(std::string("the TLS settings were refused by OpenSSL"));
  }
  return std::unique_ptr<CloudClient>(new CloudClient(std::move(base_url), std::move(pool)));
}

// Destroys only idle connections; any connection in use by a running send is not in the list.
void CloudClient::drop_idle() {
  std::lock_guard held(pool_->lock);
  pool_->idle.clear();
}

asio::awaitable<std::optional<CloudReply>> CloudClient::send(CloudRequest request) {
  // Fixed once per send, so both attempts and the time spent connecting all count against the same
  // 15 s.
  const auto deadline = Clock::now() + kExchangeLimit;
  auto url = updater::parse_url(base_ + request.path);
  if (!url) co_return std::nullopt;
  auto message = build_message(request, *url);
  if (!message) co_return std::nullopt;
  const Origin origin{url->secure, url->host, url->port};
  const auto executor = co_await asio::this_coro::executor;

  // A kept connection the cloud has closed meanwhile fails before any answer:
  // then the request goes once more over a new one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<Connection> connection;
    // Only the first attempt looks in the pool; the retry always opens a new connection.
    if (attempt == 0) connection = pool_->take(origin, executor);
    const bool reused = connection.has_value();
    if (!connection) connection = co_await pool_->open(origin);
    if (!connection) co_return std::nullopt;
    auto done = co_await within(
        std::visit([&](auto& stream) { return round_trip(*stream, *message); }, connection->stream), deadline);
    // On timeout the connection is destroyed here and never pooled, since the cancelled exchange
    // may have left it mid-message.
    if (!done) co_return std::nullopt;
    if (done->reply) {
      if (done->reusable) pool_->give_back(std::move(*connection));
      co_return std::move(done->reply);
    }
    // Retries only a reused connection that got nothing back. A failure on a new connection, or a
    // partial answer, ends with no reply.
    if (!(reused && done->sent_nothing_back)) co_return std::nullopt;
  }
  co_return std::nullopt;
}

}  // namespace wendrilo::lan::hub
