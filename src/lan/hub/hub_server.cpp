// Everything of Beast for the hub's server lives in this file: it is slow to compile.
#include "lan/hub/hub_server.h"

#include <array>
#include <ctime>
#include <list>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <fmt/format.h>
#include <openssl/ssl.h>

#include "common/log.h"
#include "lan/hub/idle_lane.h"
#include "lan/hub/router.h"
#include "lan/hub/wakeup.h"

namespace wendrilo::lan::hub {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;
using Tls = beast::ssl_stream<beast::tcp_stream>;

constexpr auto kNoError = asio::as_tuple(asio::use_awaitable);
constexpr std::uint8_t kHandshakeRecord = 0x16;
// Room for a whole ClientHello as browsers send it; a longer one is read on by the handshake.
constexpr std::size_t kFirstRead = 2048;
constexpr std::size_t kHeadLimit = 417'792;
constexpr std::uint64_t kBodyLimit = 2'097'152;
constexpr auto kLinger = std::chrono::seconds(1);
constexpr std::size_t kLingerBytes = 4 * 1024 * 1024;

struct Held;

// What one worker's accept loop and its connections share; only that
// worker's thread touches it.
struct Server {
  std::shared_ptr<asio::ssl::context> tls;
  std::shared_ptr<HubState> state;
  ServerLimits limits;
  std::uint16_t port = 0;
  std::size_t open = 0;
  std::size_t closing = 0;  // of those open, closed to make room and not yet ended
  std::list<Held*> idle;    // kept-alive connections between requests, longest idle first
  Wakeup freed;             // a connection ended or went idle

  Server(asio::any_io_executor executor, std::shared_ptr<asio::ssl::context> context, std::shared_ptr<HubState> shared,
         ServerLimits bounds)
      : tls(std::move(context)), state(std::move(shared)), limits(bounds), freed(executor) {}

  // Closes the connection idle longest, when there is one.
  bool make_room();
};

// Counts a connection, and its peer's, for as long as its task lives.
struct Held {
  Held(Server& server, asio::ip::address peer) : server(server), peer(std::move(peer)) {}
  ~Held() {
    server.state->peers.leave(peer);
    if (evicted) --server.closing;
    --server.open;
    server.freed.send();
  }
  Server& server;
  asio::ip::address peer;
  tcp::socket* socket = nullptr;  // while listed as idle
  std::list<Held*>::iterator listed;
  bool evicted = false;
};

bool Server::make_room() {
  if (idle.empty()) return false;
  Held* oldest = idle.front();
  idle.pop_front();
  oldest->evicted = true;
  ++closing;
  boost::system::error_code ignored;
  oldest->socket->close(ignored);
  return true;
}

// Lists the connection as idle while it waits for its next request.
class IdleMark {
 public:
  IdleMark(Held& held, tcp::socket& socket) : held_(held) {
    held.socket = &socket;
    held.listed = held.server.idle.insert(held.server.idle.end(), &held);
    held.server.freed.send();
  }
  ~IdleMark() {
    if (!held_.evicted) held_.server.idle.erase(held_.listed);
    held_.socket = nullptr;
  }
  IdleMark(const IdleMark&) = delete;
  IdleMark& operator=(const IdleMark&) = delete;

 private:
  Held& held_;
};

// Waits until the socket has something to read, it closes, or the time runs out.
asio::awaitable<bool> readable_within(tcp::socket& socket, std::chrono::milliseconds limit) {
  asio::steady_timer timer(socket.get_executor(), limit);
  auto first = co_await (socket.async_wait(tcp::socket::wait_read, kNoError) || timer.async_wait(kNoError));
  co_return first.index() == 0 && !std::get<0>(std::get<0>(first));
}

std::string http_date() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

http::response<http::string_body> to_response(HubAnswer answer, unsigned version, bool keep_alive, bool head) {
  http::response<http::string_body> response{static_cast<http::status>(answer.status), version};
  for (auto& [name, value] : answer.headers) response.insert(name, value);
  response.set(http::field::date, http_date());
  response.keep_alive(keep_alive);
  response.content_length(answer.body.size());
  // A HEAD answer announces the length of the body it leaves out.
  if (!head) response.body() = std::move(answer.body);
  return response;
}

bool malformed(const boost::system::error_code& error) {
  return error.category() == beast::http::make_error_code(http::error::bad_method).category() &&
         error != http::error::end_of_stream && error != http::error::partial_message;
}

HubAnswer plain(unsigned status, std::string body) {
  return HubAnswer{status, {{"content-type", "text/plain; charset=utf-8"}}, std::move(body)};
}

// Writes an answer of the server's own that ends the connection. What the
// client is still sending is read and dropped for a moment, so that closing
// does not reset the connection before the client has read the refusal.
asio::awaitable<void> refuse(Tls& stream, Server& server, HubAnswer answer) {
  auto response = to_response(std::move(answer), 11, false, false);
  auto& lowest = beast::get_lowest_layer(stream);
  lowest.expires_after(server.limits.request);
  auto [write_error, written] = co_await http::async_write(stream, response, kNoError);
  if (write_error) co_return;
  boost::system::error_code ignored;
  lowest.socket().shutdown(tcp::socket::shutdown_send, ignored);
  lowest.expires_after(kLinger);
  std::array<char, 16384> sink;
  for (std::size_t drained = 0; drained < kLingerBytes;) {
    auto [read_error, read] = co_await lowest.async_read_some(asio::buffer(sink), kNoError);
    if (read_error) break;
    drained += read;
  }
}

asio::awaitable<void> serve_http(Tls& stream, Held& held) {
  Server& server = held.server;
  beast::flat_buffer buffer;
  for (bool first = true;; first = false) {
    auto& lowest = beast::get_lowest_layer(stream);
    if (!first && buffer.size() == 0 && SSL_pending(stream.native_handle()) == 0) {
      lowest.expires_never();
      IdleMark mark(held, lowest.socket());
      if (!co_await readable_within(lowest.socket(), server.limits.idle)) co_return;
    }
    // The first head is read within the deadline that began at connect.
    if (!first) lowest.expires_after(server.limits.request);
    http::request_parser<http::string_body> parser;
    parser.header_limit(kHeadLimit);
    parser.body_limit(kBodyLimit);
    auto [head_error, head_bytes] = co_await http::async_read_header(stream, buffer, parser, kNoError);
    if (head_error == http::error::header_limit) co_return co_await refuse(stream, server, plain(431, "Request head too large"));
    if (head_error == http::error::body_limit) {
      co_return co_await refuse(stream, server, plain(413, "Failed to buffer the request body: length limit exceeded"));
    }
    if (head_error) {
      // A head that does not parse is told so; a connection that broke off or
      // went quiet just ends.
      if (malformed(head_error)) co_await refuse(stream, server, plain(400, "Bad Request"));
      co_return;
    }
    const auto version = parser.get().version();
    if (version != 10 && version != 11) co_return;
    if (first) lowest.expires_after(server.limits.request);
    auto [body_error, body_bytes] = co_await http::async_read(stream, buffer, parser, kNoError);
    if (body_error == http::error::body_limit) {
      co_return co_await refuse(stream, server, plain(413, "Failed to buffer the request body: length limit exceeded"));
    }
    if (body_error) {
      if (body_error != beast::error::timeout) {
        co_await refuse(stream, server, plain(400, "Failed to buffer the request body: " + body_error.message()));
      }
      co_return;
    }
    auto message = parser.release();
    HubRequest request{std::string(message.method_string()), std::string(message.target()), {}, std::move(message.body())};
    for (const auto& field : message) request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    if (!routable(request.target)) co_return co_await refuse(stream, server, plain(400, "Bad Request"));

    HubAnswer answer = co_await route(*server.state, request);
    const bool keep_alive = message.keep_alive();
    auto response = to_response(std::move(answer), version, keep_alive, request.method == "HEAD");
    // The session's one ticket goes out with the first answer (TLS 1.3; a
    // TLS 1.2 handshake has sent its own).
    if (first) SSL_new_session_ticket(stream.native_handle());
    lowest.expires_after(server.limits.request);
    auto [write_error, written] = co_await http::async_write(stream, response, kNoError);
    if (write_error || !keep_alive) co_return;
  }
}

asio::awaitable<void> answer_plain(beast::tcp_stream& stream, Server& server) {
  const std::string answer = plain_upgrade_answer(server.port);
  stream.expires_after(server.limits.request);
  co_await asio::async_write(stream, asio::buffer(answer), kNoError);
  boost::system::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream.socket().close(ignored);
}

asio::awaitable<void> serve_connection(tcp::socket socket, std::shared_ptr<Server> server, asio::ip::address peer) {
  Held held(*server, std::move(peer));
  // An answer leaves as soon as it is written. With Nagle's algorithm a
  // kept-alive answer waited for the client to acknowledge the session
  // tickets sent after the handshake, and clients delay that by up to 40 ms.
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  // The first bytes are read, not peeked at: a TLS client's go on into the
  // handshake, so telling the two kinds apart costs no wait and no timer of
  // its own. The one deadline runs from here to the end of the first request
  // head, so a client that trickles its bytes holds a connection briefly.
  beast::tcp_stream opened(std::move(socket));
  opened.expires_after(server->limits.opening);
  std::array<std::uint8_t, kFirstRead> first;
  auto [read_error, read] = co_await opened.async_read_some(asio::buffer(first), kNoError);
  if (read_error) co_return;
  if (first[0] != kHandshakeRecord) co_return co_await answer_plain(opened, *server);

  // The handshake's costly first step waits until this thread has nothing
  // else ready, so that requests under way do not queue behind it.
  co_await when_idle();
  Tls stream(std::move(opened), *server->tls);
  auto [handshake_error, used] =
      co_await stream.async_handshake(asio::ssl::stream_base::server, asio::buffer(first, read), kNoError);
  if (handshake_error) co_return;
  co_await serve_http(stream, held);
  beast::get_lowest_layer(stream).socket().close(ignored);
}

}  // namespace

std::string plain_upgrade_answer(std::uint16_t port) {
  const std::string link = fmt::format("https://<اسم-الجهاز>.local:{}/", port);
  const std::string body = fmt::format(
      "هذا الرابط لم يعد يعمل على http. استخدم https من فضلك:\n  {}\n\n         This hub no longer answers on http. "
      "Use https instead:\n  {}\n",
      link, link);
  return fmt::format(
      "HTTP/1.1 426 Upgrade Required\r\nUpgrade: TLS/1.2, HTTP/1.1\r\nConnection: close\r\nContent-Type: text/plain; "
      "charset=utf-8\r\nContent-Length: {}\r\n\r\n{}",
      body.size(), body);
}

asio::awaitable<void> accept_loop(tcp::acceptor listener, std::shared_ptr<asio::ssl::context> tls,
                                  std::shared_ptr<HubState> state, ServerLimits limits) {
  auto executor = co_await asio::this_coro::executor;
  auto server = std::make_shared<Server>(executor, std::move(tls), std::move(state), limits);
  boost::system::error_code error;
  const auto local = listener.local_endpoint(error);
  server->port = error ? 0 : local.port();
  while (true) {
    // At the limit a new client does not wait behind kept-alive connections
    // that only wait for their next request: the one idle longest makes room.
    while (server->open - server->closing >= server->limits.connections) {
      if (!server->make_room()) co_await server->freed.wait();
    }
    while (server->open >= server->limits.connections) co_await server->freed.wait();
    // A thread takes a new connection only when it is free, so a busy one
    // leaves it to the other.
    co_await when_idle();
    auto [accept_error, socket] = co_await listener.async_accept(kNoError);
    if (accept_error == asio::error::operation_aborted) co_return;
    if (accept_error) {
      common::log_line("LAN hub could not accept a connection: " + accept_error.message());
      continue;
    }
    boost::system::error_code peer_error;
    const auto peer = socket.remote_endpoint(peer_error);
    // A device that holds its share already gets no more, without a word.
    if (peer_error || !server->state->peers.enter(peer.address(), server->limits.per_peer)) {
      boost::system::error_code ignored;
      socket.close(ignored);
      continue;
    }
    ++server->open;
    asio::co_spawn(executor, serve_connection(std::move(socket), server, peer.address()), asio::detached);
  }
}

}  // namespace wendrilo::lan::hub
