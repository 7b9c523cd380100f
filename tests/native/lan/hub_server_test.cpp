// The hub's front door, driven by real clients: curl, openssl s_client and raw sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "launched_hub.h"

namespace wendrilo::lan::hub::testing {
namespace {

int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

std::string read_all(int fd) {
  std::string out;
  char chunk[4096];
  ssize_t got;
  while ((got = ::recv(fd, chunk, sizeof chunk, 0)) > 0) out.append(chunk, static_cast<std::size_t>(got));
  return out;
}

std::string head_of(const std::string& answer) { return answer.substr(0, answer.find("\r\n\r\n")); }
std::string body_of(const std::string& answer) {
  const auto end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

TEST_F(LaunchedHubTest, PlainHttpGetsTheUpgradeTextAndTheConnectionCloses) {
  const std::string port = std::to_string(hub_->port());
  const std::string link = "https://<اسم-الجهاز>.local:" + port + "/";
  const std::string body = "هذا الرابط لم يعد يعمل على http. استخدم https من فضلك:\n  " + link +
                           "\n\n         This hub no longer answers on http. Use https instead:\n  " + link + "\n";
  const std::string expected = "HTTP/1.1 426 Upgrade Required\r\nUpgrade: TLS/1.2, HTTP/1.1\r\nConnection: close\r\n"
                               "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body;
  EXPECT_EQ(run("curl -si --max-time 5 http://127.0.0.1:" + port + "/"), expected);

  // A byte that is not a handshake is answered at once, before any request line.
  const int fd = connect_to(hub_->port());
  ::send(fd, "G", 1, 0);
  EXPECT_EQ(read_all(fd), expected);
  ::close(fd);
}

TEST_F(LaunchedHubTest, OldTlsVersionsAreRefused) {
  const std::string target = "127.0.0.1:" + std::to_string(hub_->port());
  EXPECT_EQ(run("openssl s_client -connect " + target + " -tls1_1 </dev/null >/dev/null 2>&1; echo $?"), "1\n");
  EXPECT_EQ(run("openssl s_client -connect " + target + " -tls1_2 </dev/null >/dev/null 2>&1; echo $?"), "0\n");
}

TEST_F(LaunchedHubTest, RouterAnswers) {
  struct Case {
    std::string options, path, status_line, header, body;
  };
  const std::string port = std::to_string(hub_->port());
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
  std::ofstream(dir_ / "big.json") << std::string(3 * 1024 * 1024, 'x');
  const std::string answer = curl("-X POST --data-binary @" + (dir_ / "big.json").string(), "/api/lan/pair");
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 413 Payload Too Large");
  EXPECT_TRUE(body_of(answer).starts_with("Failed to buffer the request body"));
}

TEST_F(LaunchedHubTest, MalformedAndHostileRequestsGetNoHandler) {
  const std::string target = "127.0.0.1:" + std::to_string(hub_->port());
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

TEST_F(LaunchedHubTest, SilentClientsAreDroppedAndConnectionsAreCapped) {
  hub_.reset();
  start(ServerLimits{std::chrono::milliseconds(300), std::chrono::seconds(2), std::chrono::seconds(2), 2});
  // Silent: closed by the hub once the first-byte time is out.
  const int silent = connect_to(hub_->port());
  EXPECT_EQ(read_all(silent), "");
  ::close(silent);

  // Two held connections fill the hub; a third client waits until one ends.
  hub_.reset();
  start(ServerLimits{std::chrono::seconds(30), std::chrono::seconds(30), std::chrono::seconds(30), 2});
  const int first = connect_to(hub_->port());
  const int second = connect_to(hub_->port());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string quick = run("curl -sk -o /dev/null -w '%{http_code}' --max-time 1 " + origin() + "/api/lan/status");
  EXPECT_EQ(quick, "000");
  ::close(first);
  const std::string later = run("curl -sk -o /dev/null -w '%{http_code}' --max-time 5 " + origin() + "/api/lan/status");
  EXPECT_EQ(later, "200");
  ::close(second);
}

TEST_F(LaunchedHubTest, StoppingClosesTheListenerAtOnce) {
  const std::uint16_t port = hub_->port();
  stop_hub(std::move(hub_));
  EXPECT_EQ(run("curl -sk -o /dev/null -w '%{http_code}' --max-time 2 https://127.0.0.1:" + std::to_string(port) +
                "/api/lan/status"),
            "000");
}

TEST_F(LaunchedHubTest, StaticBundle) {
  hub_.reset();
  std::filesystem::create_directories(dir_ / "web/assets");
  std::ofstream(dir_ / "web/index.html") << "<html>index</html>";
  std::ofstream(dir_ / "web/assets/a.js") << "export const a = 1;";
  std::ofstream(dir_ / "web/%2e%2e") << "literal";
  start({}, true);
  struct Case {
    std::string path, status_line, type, cache, body;
  };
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
    const std::string answer = curl("--path-as-is", c.path);
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.status_line) << c.path;
    EXPECT_EQ(body_of(answer), c.body) << c.path;
    if (c.type.empty()) {
      EXPECT_EQ(head_of(answer).find("content-type"), std::string::npos) << c.path;
      continue;
    }
    const std::string head = head_of(answer);
    EXPECT_NE(head.find("content-type: " + c.type + "\r\n"), std::string::npos) << c.path << "\n" << head;
    EXPECT_NE(head.find("cache-control: " + c.cache), std::string::npos) << c.path;
    EXPECT_NE(head.find("Cross-Origin-Embedder-Policy: require-corp"), std::string::npos) << c.path;
    EXPECT_EQ(head.find("X-Wendrilo-Relay"), std::string::npos) << c.path;
  }
}

}  // namespace
}  // namespace wendrilo::lan::hub::testing
