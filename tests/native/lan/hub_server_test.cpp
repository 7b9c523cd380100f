// The hub's front door, driven by real clients: curl, openssl s_client and raw sockets.
#include <arpa/inet.h>
#include <sys/time.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "launched_hub.h"

namespace wendrilo::lan::hub::testing {
namespace {

// Opens a TCP connection to the given port on loopback. A failed connect is recorded as a test
// failure, but the descriptor is still returned. SOCK_CLOEXEC keeps it out of any program started
// through exec.
int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// Returns only once recv gives zero or an error, that is, once the hub has closed the connection
// or the read failed. An empty result on a socket the test never wrote to means the hub closed it
// without answering.
std::string read_all(int fd) {
  std::string out;
  char chunk[4096];
  ssize_t got;
  while ((got = ::recv(fd, chunk, sizeof chunk, 0)) > 0) out.append(chunk, static_cast<std::size_t>(got));
  return out;
}

// A TLS connection to the hub over a plain socket, reads bounded by five seconds.
class TlsClient {
 public:
  // Members are set in declaration order, the context before the socket. The handshake runs here,
  // and opened_ is true only when SSL_connect returns 1.
  explicit TlsClient(std::uint16_t port) : context_(SSL_CTX_new(TLS_client_method())), fd_(connect_to(port)) {
    const timeval bound{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    tls_ = SSL_new(context_);
    SSL_set_fd(tls_, fd_);
    opened_ = SSL_connect(tls_) == 1;
  }
  // The connection is freed before the context it came from. The socket is closed by hand because
  // SSL_set_fd does not give its ownership to OpenSSL.
  ~TlsClient() {
    SSL_free(tls_);
    SSL_CTX_free(context_);
    ::close(fd_);
  }
  bool opened() const { return opened_; }

  // Sends a kept-alive status request and reads its whole answer.
  bool request() {
    // No Connection: close, so the hub keeps the connection for a later request or for
    // closed_by_hub.
    const std::string head = "GET /api/lan/status HTTP/1.1\r\nHost: hub\r\n\r\n";
    if (SSL_write(tls_, head.data(), static_cast<int>(head.size())) <= 0) return false;
    std::string answer;
    char chunk[4096];
    // The answer is complete once the blank line has been seen and the bytes so far end in the
    // closing brace of the JSON status body. A close, an error or the five-second receive timeout
    // fails the request.
    while (answer.find("\r\n\r\n") == std::string::npos || !answer.ends_with("}")) {
      const int got = SSL_read(tls_, chunk, sizeof chunk);
      if (got <= 0) return false;
      answer.append(chunk, static_cast<std::size_t>(got));
    }
    return answer.starts_with("HTTP/1.1 200 OK");
  }

  // Whether the hub closed the connection (rather than the read running out of time).
  bool closed_by_hub() {
    char byte;
    // Cleared first so that a stale errno cannot pass for a timeout. A read that times out leaves
    // EAGAIN or EWOULDBLOCK and returns false; a clean close or a reset returns true.
    errno = 0;
    const int got = SSL_read(tls_, &byte, 1);
    return got <= 0 && errno != EAGAIN && errno != EWOULDBLOCK;
  }

 private:
  SSL_CTX* context_;
  int fd_;
  SSL* tls_ = nullptr;
  bool opened_ = false;
};

std::string head_of(const std::string& answer) { return answer.substr(0, answer.find("\r\n\r\n")); }
std::string body_of(const std::string& answer) {
  const auto end = answer.find("\r\n\r\n");
  // Skips the four bytes of the blank line. An answer without one has an empty body.
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

TEST_F(LaunchedHubTest, PlainHttpGetsTheUpgradeTextAndTheConnectionCloses) {
  const std::string port = std::to_string(hub_->port());
  const std::string link = "https://<اسم-الجهاز>.local:" + port + "/";
  const std::string body = "هذا الرابط لم يعد يعمل على http. استخدم https من فضلك:\n  " + link +
                           "\n\n         This hub no longer answers on http. Use https instead:\n  " + link + "\n";
  // Matched byte for byte. Content-Length is body.size(), which counts UTF-8 bytes, not
  // characters, since the text is not ASCII.
  const std::string expected = "HTTP/1.1 426 Upgrade Required\r\nUpgrade: TLS/1.2, HTTP/1.1\r\nConnection: close\r\n"
                               "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body;
  EXPECT_EQ(run("curl -si --max-time 5 http://127.0.0.1:" + port + "/"), expected);

  // A byte that is not a handshake is answered at once, before any request line.
  const int fd = connect_to(hub_->port());
  ::send(fd, "G", 1, 0);
  // One byte that does not start a TLS handshake gets the same reply. Because read_all returns
  // only at close, the match also shows that the hub closes afterwards.
  EXPECT_EQ(read_all(fd), expected);
  ::close(fd);
}

TEST_F(LaunchedHubTest, OldTlsVersionsAreRefused) {
  const std::string target = "127.0.0.1:" + std::to_string(hub_->port());
  // With standard input from /dev/null, s_client ends after the handshake, and echo $? prints its
  // exit status: 1 when TLS 1.1 is refused, 0 when TLS 1.2 succeeds.
  EXPECT_EQ(run("openssl s_client -connect " + target + " -tls1_1 </dev/null >/dev/null 2>&1; echo $?"), "1\n");
  EXPECT_EQ(run("openssl s_client -connect " + target + " -tls1_2 </dev/null >/dev/null 2>&1; echo $?"), "0\n");
}

TEST_F(LaunchedHubTest, AHandshakeLeavesOneTicketAndItResumesTheSession) {
  const std::string target = "127.0.0.1:" + std::to_string(hub_->port());
  const std::string session = (dir_ / "session.pem").string();
  std::ofstream(dir_ / "request.txt") << "GET /api/lan/status HTTP/1.1\r\nHost: hub\r\nConnection: close\r\n\r\n";
  // -ign_eof keeps s_client reading after the request file ends, so the reply and any ticket sent
  // after the handshake arrive before it exits.
  const std::string request = " -ign_eof <" + (dir_ / "request.txt").string() + " 2>/dev/null";
  const std::string first = run("openssl s_client -connect " + target + " -msg -sess_out " + session + request);
  std::size_t tickets = 0;
  // Each search starts one past the last hit, so every NewSessionTicket in the -msg trace is
  // counted once.
  for (auto at = first.find("NewSessionTicket"); at != std::string::npos; at = first.find("NewSessionTicket", at + 1)) {
    ++tickets;
  }
  EXPECT_EQ(tickets, 1u) << first;
  // The saved session is offered again; s_client prints Reused, TLSv1.3 only if the hub accepts
  // the ticket.
  const std::string again = run("openssl s_client -connect " + target + " -sess_in " + session + request);
  EXPECT_NE(again.find("Reused, TLSv1.3"), std::string::npos) << again;
  EXPECT_NE(again.find("HTTP/1.1 200 OK"), std::string::npos) << again;
}

// The client's first flight is cut after its first byte: the hub tells TLS
// from plain HTTP by that byte and reads the rest of the hello on.
TEST_F(LaunchedHubTest, AHelloThatArrivesInPiecesStillOpensTheConnection) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL* tls = SSL_new(context);
  BIO* from_hub = BIO_new(BIO_s_mem());
  BIO* to_hub = BIO_new(BIO_s_mem());
  // OpenSSL takes the hub's bytes from from_hub and writes what it wants to send into to_hub. The
  // test moves bytes between these memory BIOs and the socket itself, and that is what lets it cut
  // the hello. SSL_set_bio hands both BIOs to tls, so SSL_free frees them.
  SSL_set_bio(tls, from_hub, to_hub);
  SSL_set_connect_state(tls);
  const int fd = connect_to(hub_->port());
  auto send_pending = [&](bool cut) {
    char* bytes = nullptr;
    const long size = BIO_get_mem_data(to_hub, &bytes);
    for (long sent = 0; sent < size;) {
      // With cut set, the first piece is one byte and the second is the rest, so a 300-byte hello
      // goes out as 1 and then 299 bytes. Without cut, all pending bytes go in one send.
      const long piece = sent == 0 && cut ? 1 : size - sent;
      ASSERT_EQ(::send(fd, bytes + sent, static_cast<std::size_t>(piece), 0), piece);
      sent += piece;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    (void)BIO_reset(to_hub);
  };
  auto receive = [&] {
    char chunk[4096];
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got > 0) BIO_write(from_hub, chunk, static_cast<int>(got));
    return got > 0;
  };
  // Each step that does not finish the handshake must be waiting for the hub's bytes. Only the
  // first round, which carries the client hello, is cut.
  for (bool first = true; SSL_do_handshake(tls) != 1; first = false) {
    ASSERT_EQ(SSL_get_error(tls, -1), SSL_ERROR_WANT_READ);
    send_pending(first);
    ASSERT_TRUE(receive());
  }
  const std::string request = "GET /api/lan/status HTTP/1.1\r\nHost: hub\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(SSL_write(tls, request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
  send_pending(false);
  std::string answer;
  char plain[4096];
  // Reads until the hub closes after its Connection: close reply, decrypting all that each chunk
  // makes available.
  while (receive()) {
    for (int got; (got = SSL_read(tls, plain, sizeof plain)) > 0;) answer.append(plain, static_cast<std::size_t>(got));
  }
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 200 OK");
  ::close(fd);
  SSL_free(tls);
  SSL_CTX_free(context);
}

TEST_F(LaunchedHubTest, RouterAnswers) {
  struct Case {
    std::string options, path, status_line, header, body;
  };
  const std::string port = std::to_string(hub_->port());
  // Each case checks the status line exactly, one header somewhere in the head, and the whole
  // body. The status body carries the hub's own port. -I sends HEAD, whose answer has headers and
  // an empty body.
  const Case cases[] = {
      {"", "/api/lan/status", "HTTP/1.1 200 OK", "X-Wendrilo-Relay: lan",
       R"({"hub":"wendrilo","port":)" + port + R"(,"serviceType":"_wendrilo._tcp.local."})"},
      {"-X POST", "/api/lan/status", "HTTP/1.1 405 Method Not Allowed", "Allow: GET, HEAD", "Method Not Allowed"},
      {"-X GET", "/api/sync/push", "HTTP/1.1 405 Method Not Allowed", "Allow: POST", "Method Not Allowed"},
      {"-X DELETE", "/index.html", "HTTP/1.1 405 Method Not Allowed", "Allow: GET, HEAD", "Method Not Allowed"},
      {"-I", "/api/lan/status", "HTTP/1.1 200 OK", "X-Wendrilo-Relay: lan", ""},
      // No web bundle: every static path gets the relay-only notice.
      {"", "/api/", "HTTP/1.1 404 Not Found", "content-type: text/plain; charset=utf-8",
       "هذا المحور يعمل كوسيط مزامنة فقط — لم تُبنَ نسخة الويب المحلية.\n"
       "This hub is relay-only: no local web bundle was built (scripts/build-lan-web).\n"},
  };
  for (const auto& c : cases) {
    const std::string answer = curl(c.options, c.path);
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.status_line) << c.options << " " << c.path;
    EXPECT_NE(head_of(answer).find(c.header), std::string::npos) << c.options << " " << c.path << "\n" << answer;
    EXPECT_EQ(body_of(answer), c.body) << c.options << " " << c.path;
  }
  // The wrong method never reaches the cloud.
  EXPECT_TRUE(cloud_.seen().empty());
}

TEST_F(LaunchedHubTest, BodiesOverTwoMebibytesAreRefused) {
  // Three MiB of filler, one MiB past the limit the test's name gives.
  std::ofstream(dir_ / "big.json") << std::string(3 * 1024 * 1024, 'x');
  const std::string answer = curl("-X POST --data-binary @" + (dir_ / "big.json").string(), "/api/lan/pair");
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 413 Payload Too Large");
  EXPECT_TRUE(body_of(answer).starts_with("Failed to buffer the request body"));
}

TEST_F(LaunchedHubTest, MalformedAndHostileRequestsGetNoHandler) {
  const std::string target = "127.0.0.1:" + std::to_string(hub_->port());
  // The second request carries a single header line of 420 KiB. Only the start of each answer is
  // checked, and timeout 10 ends s_client if the hub never closes.
  const std::string cases[][2] = {
      {"GARBAGE\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"GET / HTTP/1.1\r\nX-Big: " + std::string(420 * 1024, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
  };
  for (const auto& [request, status_line] : cases) {
    std::ofstream(dir_ / "request.txt") << request;
    const std::string answer =
        run("timeout 10 openssl s_client -quiet -connect " + target + " <" + (dir_ / "request.txt").string() +
            " 2>/dev/null");
    EXPECT_TRUE(answer.starts_with(status_line)) << answer.substr(0, 80);
  }
  EXPECT_TRUE(cloud_.seen().empty());
}

// Every spelling of a path that a server behind the hub could read as one
// outside "/api/" is refused before any route sees it; plain ones go on.
TEST_F(LaunchedHubTest, ForwardedPathsThatCouldLeaveApiAreRefused) {
  const std::string target = "127.0.0.1:" + std::to_string(hub_->port());
  // Sends a GET for the path exactly as written and returns only the status line.
  auto send = [&](const std::string& path) {
    std::ofstream(dir_ / "request.txt") << "GET " << path << " HTTP/1.1\r\nHost: hub\r\nConnection: close\r\n\r\n";
    const std::string answer = run("timeout 10 openssl s_client -quiet -connect " + target + " <" +
                                   (dir_ / "request.txt").string() + " 2>/dev/null");
    return answer.substr(0, answer.find("\r\n"));
  };
  const char* refused[] = {
      "/api/../X",          "/api/%2e%2e/X",         "/api/%2E%2E/X",     "/api/.%2e/X",
      "/api/x/../../X",     "/api/x/..",             "/api/./X",          "/api/%2e/X",
      "/api//X",            "/api/X/",               "/api/x%2f..%2f..%2fX", "/api/x%2F%2FX",
      "/api/x\\..\\X",  "/api/x%5c..%5cX",       "/api/x%5C",         "/api/%2e%2e?since=0",
      "/api/x%zz",          "/api/x%2",              "/api/x%",           "/api/x#/../../X",
      "/api//sync/push",    "/api/sync/../lan/status",
  };
  // Every refused spelling gets 400, and cloud_ still saw nothing, so none was passed on.
  for (const char* path : refused) EXPECT_EQ(send(path), "HTTP/1.1 400 Bad Request") << path;
  EXPECT_TRUE(cloud_.seen().empty());

  // Dots and slashes in the query, dots inside a segment and escapes of
  // ordinary bytes are the path's own business: forwarded as sent.
  const char* forwarded[] = {"/api/catalog/items?next=../../X", "/api/x..y/.z", "/api/a%20b/%41"};
  for (const char* path : forwarded) EXPECT_EQ(send(path), "HTTP/1.1 200 OK") << path;
  const auto seen = cloud_.seen();
  // cloud_ got exactly the three forwarded requests, in order, each target unchanged from what was
  // sent.
  ASSERT_EQ(seen.size(), std::size(forwarded));
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].target, forwarded[i]);
}

TEST_F(LaunchedHubTest, SilentClientsAreDroppedAndConnectionsAreCapped) {
  hub_.reset();
  // A 300 ms time for the first byte and a cap of 2 connections.
  start(ServerLimits{std::chrono::milliseconds(300), std::chrono::seconds(2), std::chrono::seconds(2), 2});
  // Silent: closed by the hub once the first-byte time is out.
  const int silent = connect_to(hub_->port());
  // The raw socket never sends. read_all comes back empty only when the hub closes it once the 300
  // ms are out.
  EXPECT_EQ(read_all(silent), "");
  ::close(silent);

  // As many held connections as the limit fill the hub, however its workers
  // share them out; the next client waits until one ends.
  for (const std::size_t limit : {2, 3}) {
    hub_.reset();
    // All times are 30 s, so held sockets that send nothing stay open for the whole case.
    start(ServerLimits{std::chrono::seconds(30), std::chrono::seconds(30), std::chrono::seconds(30), limit});
    std::vector<int> held;
    for (std::size_t i = 0; i < limit; ++i) held.push_back(connect_to(hub_->port()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string quick =
        run("curl -sk -o /dev/null -w '%{http_code}' --max-time 1 " + origin() + "/api/lan/status");
    // curl prints 000 when no answer came within its one second: the probe waited behind the held
    // connections.
    EXPECT_EQ(quick, "000") << limit;
    ::close(held.front());
    const std::string later =
        run("curl -sk -o /dev/null -w '%{http_code}' --max-time 5 " + origin() + "/api/lan/status");
    EXPECT_EQ(later, "200") << limit;
    for (std::size_t i = 1; i < limit; ++i) ::close(held[i]);
  }
}

// One address holds only its share; the others are closed at once, and a
// connection that ends gives its place back.
TEST_F(LaunchedHubTest, OneAddressHoldsOnlyItsShareOfConnections) {
  hub_.reset();
  // The overall cap of 256 is far above what the test opens, so only per_peer limits it. Every
  // client here connects from 127.0.0.1.
  ServerLimits limits{std::chrono::seconds(30), std::chrono::seconds(30), std::chrono::seconds(30), 256};
  limits.per_peer = 3;
  start(limits);
  std::vector<std::unique_ptr<TlsClient>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<TlsClient>(hub_->port()));
    // Each held client has finished a request, so all three places are taken by connections the
    // hub accepted and keeps alive.
    ASSERT_TRUE(held.back()->opened() && held.back()->request()) << i;
  }
  const int refused = connect_to(hub_->port());
  EXPECT_EQ(read_all(refused), "");
  ::close(refused);
  // curl also connects from loopback, so it is refused as well.
  EXPECT_EQ(run("curl -sk -o /dev/null -w '%{http_code}' --max-time 5 " + origin() + "/api/lan/status"), "000");
  // Destroying the last client closes its connection, and the pause gives the hub time to give
  // that place back.
  held.pop_back();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(run("curl -sk -o /dev/null -w '%{http_code}' --max-time 5 " + origin() + "/api/lan/status"), "200");
}

// A connection gets a short time from connect to the end of its first
// request head, however the handshake went; later requests get the longer one.
TEST_F(LaunchedHubTest, AFirstRequestHeadMustArriveWithinTheOpeningTime) {
  hub_.reset();
  start(ServerLimits{std::chrono::milliseconds(500), std::chrono::seconds(30), std::chrono::seconds(30), 256});
  TlsClient silent(hub_->port());
  ASSERT_TRUE(silent.opened());
  // The handshake is done but no request head follows. closed_by_hub waits up to five seconds,
  // well past the 500 ms opening time.
  EXPECT_TRUE(silent.closed_by_hub());
  TlsClient working(hub_->port());
  ASSERT_TRUE(working.opened() && working.request());
  // 800 ms of idling after the first request is longer than the 500 ms opening time. A second
  // request that still succeeds shows that only the first head is held to that time.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_TRUE(working.request());
}

// With every connection slot held by kept-alive connections between requests,
// a new client is served at once: the connection idle longest makes room.
TEST_F(LaunchedHubTest, AFullHubClosesItsLongestIdleConnectionForANewOne) {
  hub_.reset();
  start(ServerLimits{std::chrono::seconds(30), std::chrono::seconds(30), std::chrono::seconds(30), 2});
  std::vector<std::unique_ptr<TlsClient>> idle;
  for (int i = 0; i < 2; ++i) {
    idle.push_back(std::make_unique<TlsClient>(hub_->port()));
    ASSERT_TRUE(idle.back()->opened() && idle.back()->request()) << i;
  }
  for (int i = 0; i < 3; ++i) {
    // Each probe must get 200 within five seconds while both slots are held, so a full hub must
    // close an idle client to make room.
    EXPECT_EQ(run("curl -sk -o /dev/null -w '%{http_code}' --max-time 5 " + origin() + "/api/lan/status"), "200") << i;
  }
  std::size_t closed = 0;
  for (auto& client : idle) closed += client->closed_by_hub();
  // At least one: once a probe exits its slot is free, so later probes need not close the other
  // idle client.
  EXPECT_GE(closed, 1u);
}

// Stopping while every connection slot is held ends the held connections
// with the runtime; the accept loop's wait for a free slot is gone by then.
TEST_F(LaunchedHubTest, StoppingWhileConnectionsAreCappedEndsCleanly) {
  hub_.reset();
  start(ServerLimits{std::chrono::seconds(30), std::chrono::seconds(30), std::chrono::seconds(30), 1});
  const int held = connect_to(hub_->port());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  stop_hub(std::move(hub_));
  // An empty read shows the held socket was closed by stopping. stop_hub returning at all shows
  // the accept loop did not keep waiting for a slot.
  EXPECT_EQ(read_all(held), "");
  ::close(held);
}

TEST_F(LaunchedHubTest, StoppingClosesTheListenerAtOnce) {
  const std::uint16_t port = hub_->port();
  stop_hub(std::move(hub_));
  // Nothing accepts on the port once stopped, so curl prints 000.
  EXPECT_EQ(run("curl -sk -o /dev/null -w '%{http_code}' --max-time 2 https://127.0.0.1:" + std::to_string(port) +
                "/api/lan/status"),
            "000");
}

TEST_F(LaunchedHubTest, StaticBundle) {
  hub_.reset();
  std::filesystem::create_directories(dir_ / "web/assets");
  std::ofstream(dir_ / "web/index.html") << "<html>index</html>";
  std::ofstream(dir_ / "web/assets/a.js") << "export const a = 1;";
  // A file whose name is literally an escape: a request for /%2e%2e must find this file, not a
  // parent directory.
  std::ofstream(dir_ / "web/%2e%2e") << "literal";
  start({}, true);
  struct Case {
    std::string path, status_line, type, cache, body;
  };
  // Paths with no file fall back to index.html, /assets too, though it is a directory. A doubled
  // leading slash still finds index.html. /%2e%2e gets the literal file with the generic type,
  // since it has no known extension. /../x and /C:/x get a bare 404.
  const Case cases[] = {
      {"/", "HTTP/1.1 200 OK", "text/html; charset=utf-8", "no-cache", "<html>index</html>"},
      {"//index.html", "HTTP/1.1 200 OK", "text/html; charset=utf-8", "no-cache", "<html>index</html>"},
      {"/assets/a.js", "HTTP/1.1 200 OK", "text/javascript; charset=utf-8", "public, max-age=31536000, immutable",
       "export const a = 1;"},
      {"/assets", "HTTP/1.1 200 OK", "text/html; charset=utf-8", "no-cache", "<html>index</html>"},
      {"/settings", "HTTP/1.1 200 OK", "text/html; charset=utf-8", "no-cache", "<html>index</html>"},
      {"/%2e%2e", "HTTP/1.1 200 OK", "application/octet-stream", "no-cache", "literal"},
      {"/../x", "HTTP/1.1 404 Not Found", "", "", ""},
      {"/C:/x", "HTTP/1.1 404 Not Found", "", "", ""},
  };
  for (const auto& c : cases) {
    // --path-as-is stops curl from resolving dot segments itself, so /../x reaches the hub as
    // written.
    const std::string answer = curl("--path-as-is", c.path);
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.status_line) << c.path;
    EXPECT_EQ(body_of(answer), c.body) << c.path;
    if (c.type.empty()) {
      EXPECT_EQ(head_of(answer).find("content-type"), std::string::npos) << c.path;
      continue;
    }
    const std::string head = head_of(answer);
    // Matching through the CRLF pins the whole value, so a longer type would not pass.
    EXPECT_NE(head.find("content-type: " + c.type + "\r\n"), std::string::npos) << c.path << "\n" << head;
    EXPECT_NE(head.find("cache-control: " + c.cache), std::string::npos) << c.path;
    EXPECT_NE(head.find("Cross-Origin-Embedder-Policy: require-corp"), std::string::npos) << c.path;
    // Static answers carry the embedder-policy header but not the relay header that the API
    // answers have.
    EXPECT_EQ(head.find("X-Wendrilo-Relay"), std::string::npos) << c.path;
  }
}

}  // namespace
}  // namespace wendrilo::lan::hub::testing
