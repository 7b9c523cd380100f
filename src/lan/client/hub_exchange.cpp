// Everything of Beast lives in this file: it is slow to compile.
#include "lan/client/hub_exchange.h"

#include <chrono>
#include <memory>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "lan/client/ascii_text.h"
#include "lan/client/body_text.h"
#include "lan/client/client_config.h"
#include "lan/client/hub_address.h"
#include "lan/client/hub_url.h"

namespace wendrilo::lan::client {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Stream = beast::ssl_stream<beast::tcp_stream>;

constexpr auto kConnectLimit = std::chrono::seconds(5);
constexpr auto kHandshakeLimit = std::chrono::seconds(5);
constexpr auto kExchangeLimit = std::chrono::seconds(20);
constexpr auto kNoError = asio::as_tuple(asio::use_awaitable);
constexpr std::string_view kUserAgent = "wendrilo-till";

// The connection of one attempt with the TLS context it owns; the context
// must outlive the stream.
struct Connection {
  Connection(asio::any_io_executor executor, SslCtx ctx)
      : tls(ctx.release()), stream(std::move(executor), tls) {}
  asio::ssl::context tls;
  Stream stream;
};

// Resolution and every connection attempt share one deadline.
asio::awaitable<bool> connect(Connection& connection, const ServerName& host, std::uint16_t port,
                              Clock::time_point deadline) {
  auto executor = co_await asio::this_coro::executor;
  // Shared with the timer's handler, which may already be queued when the resolution ends.
  auto resolver = std::make_shared<tcp::resolver>(executor);
  asio::steady_timer timer(executor, deadline);
  timer.async_wait([resolver](const boost::system::error_code& error) {
    if (!error) resolver->cancel();
  });
  // Numeric hosts never reach the system resolver.
  const auto flags = host.is_ip ? tcp::resolver::numeric_host : tcp::resolver::flags();
  auto [resolve_error, endpoints] = co_await resolver->async_resolve(
      host.text, std::to_string(port), flags | tcp::resolver::numeric_service, kNoError);
  timer.cancel();
  if (resolve_error || endpoints.empty()) co_return false;
  auto& socket = beast::get_lowest_layer(connection.stream);
  socket.expires_at(deadline);
  auto [connect_error, endpoint] = co_await socket.async_connect(endpoints, kNoError);
  co_return !connect_error;
}

asio::awaitable<bool> handshake(Connection& connection, const ServerName& name, Clock::time_point deadline) {
  if (!name.is_ip && SSL_set_tlsext_host_name(connection.stream.native_handle(), name.text.c_str()) != 1) {
    co_return false;
  }
  beast::get_lowest_layer(connection.stream).expires_at(deadline);
  auto [error] = co_await connection.stream.async_handshake(asio::ssl::stream_base::client, kNoError);
  co_return !error;
}

bool is_field_value(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) return false;
  }
  return true;
}

bool is_visible_ascii(std::string_view text) {
  for (char c : text) {
    if ((c < 0x20 || c > 0x7E) && c != '\t') return false;
  }
  return true;
}

// Null when a part of the request is something HTTP cannot carry.
std::optional<http::request<http::string_body>> build_request(const HubRequest& request, const HubUrl& url) {
  http::request<http::string_body> message;
  message.version(11);
  message.method_string(request.method);
  message.target(url.target);
  message.set(http::field::host, url.authority);
  message.set(http::field::user_agent, kUserAgent);
  for (const auto& [name, value] : request.headers) {
    if (!is_http_token(name) || !is_field_value(value)) return std::nullopt;
    message.insert(name, value);
  }
  if (request.body) {
    message.body() = *request.body;
    message.prepare_payload();
  }
  return message;
}

}  // namespace

asio::awaitable<std::expected<std::string, LanError>> probe_hub(std::string host, std::uint16_t port) {
  const auto unreachable = std::unexpected(lan_error(refusals::kHubUnreachable, std::nullopt));
  auto name = server_name(host);
  if (!name) co_return std::unexpected(lan_error(refusals::kHostInvalid, std::nullopt));
  auto config = pinned_client_config(std::nullopt);
  Connection connection(co_await asio::this_coro::executor, std::move(config.ctx));
  if (!co_await connect(connection, *name, port, Clock::now() + kConnectLimit)) co_return unreachable;
  if (!co_await handshake(connection, *name, Clock::now() + kHandshakeLimit)) co_return unreachable;
  // Closed without a close_notify: a probe sends nothing at all.
  beast::get_lowest_layer(connection.stream).close();
  auto pin = config.seen->fingerprint();
  if (!pin) co_return unreachable;
  co_return std::move(*pin);
}

asio::awaitable<std::expected<HubResponse, LanError>> send_to_hub(HubRequest request, std::size_t body_limit) {
  const auto start = Clock::now();
  auto config = pinned_client_config(request.expected_pin);
  auto failed = [&] {
    const auto& refusal = config.seen->mismatch() ? refusals::kPinMismatch : refusals::kHubUnreachable;
    return std::unexpected(lan_error(refusal, request.hub_name));
  };
  auto name = server_name(request.host);
  auto url = hub_url(request.host, request.port, request.path);
  if (!is_http_token(request.method) || !name || !url) co_return failed();
  auto message = build_request(request, *url);
  if (!message) co_return failed();

  Connection connection(co_await asio::this_coro::executor, std::move(config.ctx));
  // Connecting and the handshake share the first bound, the whole exchange the second.
  if (!co_await connect(connection, *name, request.port, start + kConnectLimit) ||
      !co_await handshake(connection, *name, start + kConnectLimit)) {
    co_return failed();
  }
  beast::get_lowest_layer(connection.stream).expires_at(start + kExchangeLimit);
  auto [write_error, written] = co_await http::async_write(connection.stream, *message, kNoError);
  if (write_error) co_return failed();

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // The limit applies to the body only: a head announcing a longer one is
  // still an answer, whose body is not read. The parser checks a declared
  // length against its limit only while reading the head, and counts a chunked
  // or unbounded body as it arrives.
  parser.body_limit(boost::none);
  auto [head_error, head_bytes] = co_await http::async_read_header(connection.stream, buffer, parser, kNoError);
  if (head_error) co_return failed();
  parser.body_limit(body_limit);
  const bool fits = !parser.content_length() || *parser.content_length() <= body_limit;

  HubResponse response;
  response.status = static_cast<std::uint16_t>(parser.get().result_int());
  std::optional<std::string_view> content_type;
  if (auto found = parser.get().find(http::field::content_type); found != parser.get().end()) {
    content_type = found->value();
    if (is_visible_ascii(*content_type)) response.content_type = std::string(*content_type);
  }
  if (fits) {
    auto [body_error, body_bytes] = co_await http::async_read(connection.stream, buffer, parser, kNoError);
    if (!body_error) response.body = body_text(parser.get().body(), content_type);
  }
  beast::get_lowest_layer(connection.stream).close();
  co_return response;
}

}  // namespace wendrilo::lan::client
