/*
 * A small HTTP and HTTPS client for the updater, built on Boost.Beast coroutines. Each exchange
 * runs to its end on its own io_context on the calling thread, with a 30-second timeout reset
 * before each network step. `fetch` follows up to five redirects for GET and streams the body to a
 * caller's `Receiver`, which may stop early. `fetch_text` collects a body of at most 1 MiB into a
 * string.
 */
#include "updater/http_client.h"

#include <array>
#include <chrono>
#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <fmt/format.h>
#include <openssl/ssl.h>

#include "common/tls_policy.h"
#include "updater/url.h"

namespace wendrilo::updater {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using asio::awaitable;
using tcp = asio::ip::tcp;

constexpr auto kTimeout = std::chrono::seconds(30);
constexpr int kMaxRedirects = 5;
// 1 << 20 is 1,048,576 bytes, the 1 MiB limit named in `fetch_text`'s error.
constexpr std::size_t kMaxText = 1 << 20;

// One exchange's end: the final response, or where a redirect points.
struct Outcome {
  ResponseHead head;
  // Set only when a GET gets a redirect status. The body of such a response is not read.
  std::optional<std::string> location;
};
using Result = std::expected<Outcome, std::string>;

std::string address_of(const Url& url) {
  return fmt::format("{}://{}{}", url.secure ? "https" : "http", host_header(url), url.target);
}

std::unexpected<std::string> failed(const Url& url, std::string_view step, const beast::error_code& error) {
  return std::unexpected(fmt::format("{} {} failed: {}", step, address_of(url), error.message()));
}

std::expected<void, std::string> configure_tls(ssl::context& context) {
  beast::error_code error;
  context.set_default_verify_paths(error);
  // Without the system's trusted certificates no server could be verified, so the request fails
  // instead of going on without them.
  if (error) return std::unexpected("the system's trusted certificates cannot be loaded: " + error.message());
  context.set_verify_mode(ssl::verify_peer);
  if (!common::apply_tls_policy(context.native_handle())) {
    return std::unexpected(std::string("the TLS settings were refused by OpenSSL"));
  }
  return {};
}

// Names the server for SNI and has its certificate checked against the name
// (or the address, for an IP literal).
std::expected<void, std::string> expect_peer(SSL* ssl, const std::string& host) {
  beast::error_code error;
  // If the host parses as an address, it is an IP literal. It is then checked against the
  // certificate's addresses and sent with no SNI name.
  asio::ip::make_address(host, error);
  if (!error) {
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1) return {};
  } else if (SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && SSL_set1_host(ssl, host.c_str()) == 1) {
    return {};
  }
  return std::unexpected(fmt::format("the TLS peer name {} cannot be set", host));
}

bool is_redirect(http::status status) {
  switch (status) {
    case http::status::moved_permanently:
    case http::status::found:
    case http::status::see_other:
    case http::status::temporary_redirect:
    case http::status::permanent_redirect:
      return true;
    default:
      return false;
  }
}

template <class Stream>
awaitable<Result> exchange(Stream& stream, const Url& url, const Request& request, const Receiver& receiver) {
  auto& socket = beast::get_lowest_layer(stream);
  beast::error_code error;
  auto step = asio::redirect_error(asio::use_awaitable, error);

  http::request<http::string_body> message{http::string_to_verb(request.method), url.target, 11};
  message.set(http::field::host, host_header(url));
  message.set(http::field::user_agent, "wendrilo-updater");
  if (!request.body.empty()) {
    message.set(http::field::content_type, request.content_type);
    message.body() = request.body;
  }
  message.prepare_payload();
  socket.expires_after(kTimeout);
  co_await http::async_write(stream, message, step);
  if (error) co_return failed(url, "sending to", error);

  beast::flat_buffer buffer;
  http::response_parser<http::buffer_body> parser;
  // The parser's default body limit is lifted; how much is read is left to the receiver.
  parser.body_limit(boost::none);
  socket.expires_after(kTimeout);
  co_await http::async_read_header(stream, buffer, parser, step);
  if (error) co_return failed(url, "reading the answer of", error);

  Outcome outcome;
  outcome.head.status = parser.get().result_int();
  if (auto length = parser.content_length()) outcome.head.content_length = *length;
  if (request.method == "GET" && is_redirect(parser.get().result())) {
    outcome.location = std::string(parser.get()[http::field::location]);
    co_return outcome;
  }
  // A receiver that declines the head gets no body; the outcome is still returned as a success.
  if (!receiver.head(outcome.head)) co_return outcome;

  std::array<std::uint8_t, 64 * 1024> piece;
  while (!parser.is_done()) {
    // The parser writes the body straight into `piece`. When the buffer fills, it reports
    // `need_buffer`, which here is normal and is cleared.
    parser.get().body().data = piece.data();
    parser.get().body().size = piece.size();
    socket.expires_after(kTimeout);
    co_await http::async_read(stream, buffer, parser, step);
    if (error == http::error::need_buffer) error = {};
    if (error) co_return failed(url, "reading the body of", error);
    // The bytes received are the capacity minus what is left. For example, 65,536 − 61,440 gives
    // 4,096 bytes in this round.
    const std::size_t got = piece.size() - parser.get().body().size;
    // A receiver that returns false ends the read, and the connection is dropped with the rest of
    // the body unread.
    if (got > 0 && !receiver.chunk(std::span<const std::uint8_t>(piece.data(), got))) break;
  }
  co_return outcome;
}

awaitable<Result> connect_and_exchange(const Url& url, const Request& request, const Receiver& receiver) {
  auto executor = co_await asio::this_coro::executor;
  beast::error_code error;
  auto step = asio::redirect_error(asio::use_awaitable, error);
  tcp::resolver resolver(executor);
  auto endpoints = co_await resolver.async_resolve(url.host, std::to_string(url.port), step);
  if (error) co_return failed(url, "looking up the host of", error);

  if (!url.secure) {
    beast::tcp_stream stream(executor);
    stream.expires_after(kTimeout);
    co_await stream.async_connect(endpoints, step);
    if (error) co_return failed(url, "connecting to", error);
    co_return co_await exchange(stream, url, request, receiver);
  }

  ssl::context context(ssl::context::tls_client);
  // TLS setup failures and peer-name failures come before any connection is made.
  if (auto configured = configure_tls(context); !configured) co_return std::unexpected(configured.error());
  beast::ssl_stream<beast::tcp_stream> stream(executor, context);
  // The peer name must be set before the handshake so that SNI is sent and the certificate is
  // checked against it.
  if (auto named = expect_peer(stream.native_handle(), url.host); !named) co_return std::unexpected(named.error());
  beast::get_lowest_layer(stream).expires_after(kTimeout);
  co_await beast::get_lowest_layer(stream).async_connect(endpoints, step);
  if (error) co_return failed(url, "connecting to", error);
  beast::get_lowest_layer(stream).expires_after(kTimeout);
  co_await stream.async_handshake(ssl::stream_base::client, step);
  if (error) co_return failed(url, "the TLS handshake with", error);
  co_return co_await exchange(stream, url, request, receiver);
}

// Runs one exchange to its end on a loop of its own, on this thread.
Result run_exchange(const Url& url, const Request& request, const Receiver& receiver) {
  asio::io_context io;
  // This stays the result if the coroutine never completes.
  Result result = std::unexpected(std::string("the request did not finish"));
  asio::co_spawn(io, connect_and_exchange(url, request, receiver), [&](std::exception_ptr thrown, Result done) {
    if (!thrown) {
      result = std::move(done);
      return;
    }
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
      // An exception from the coroutine becomes an error message instead of leaving this function.
      result = std::unexpected(fmt::format("fetching {} failed: {}", address_of(url), e.what()));
    }
  });
  // `run` returns when the coroutine and its handlers are done, so `result` is final.
  io.run();
  return result;
}

}  // namespace

std::expected<ResponseHead, std::string> fetch(const Request& request, const Receiver& receiver) {
  auto url = parse_url(request.url);
  if (!url) return std::unexpected(url.error());
  // Each hop is a new connection. Hop 0 is the original request, so at most five redirects are
  // followed, and a sixth redirect response is an error.
  for (int hop = 0;; ++hop) {
    auto outcome = run_exchange(*url, request, receiver);
    if (!outcome) return std::unexpected(outcome.error());
    if (!outcome->location) return outcome->head;
    if (hop == kMaxRedirects) return std::unexpected(fmt::format("{} redirects too often", address_of(*url)));
    // The location is resolved against the current URL, so a relative redirect keeps the current
    // scheme and host.
    url = resolve_location(*url, *outcome->location);
    if (!url) return std::unexpected(url.error());
  }
}

std::expected<Response, std::string> fetch_text(const Request& request) {
  Response response;
  bool too_large = false;
  auto head = fetch(request, Receiver{
                                 .head = [](const ResponseHead&) { return true; },
                                 .chunk =
                                     [&](std::span<const std::uint8_t> piece) {
                                       // For example, a body of 1,048,000 bytes plus a 1,000-byte
                                       // piece gives 1,049,000, which exceeds 1,048,576. The piece
                                       // is not added and reading stops.
                                       too_large = response.body.size() + piece.size() > kMaxText;
                                       if (!too_large) response.body.append(piece.begin(), piece.end());
                                       return !too_large;
                                     },
                             });
  if (!head) return std::unexpected(head.error());
  // A too-large body is an error even though `fetch` itself succeeded.
  if (too_large) return std::unexpected(fmt::format("the answer of {} is larger than 1 MiB", request.url));
  response.status = head->status;
  return response;
}

}  // namespace wendrilo::updater
