#pragma once

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tls_fixture.h"

namespace wendrilo::lan::client::testing {

// One HTTP request as the hub read it.
struct Received {
  std::string head;  // request line and headers, CRLFs kept
  std::string body;
};

// A stand-in hub on 127.0.0.1: HTTPS with a self-signed certificate, answering
// POST /api/lan/pair as a hub would (with `grant_body` in place of its usual
// grant when given) and anything else with the answer of `other`, whole HTTP
// text, or a refusal without it. One open pairing window with `code`; the
// credential it grants is fixed.
class FakeHub {
 public:
  static constexpr const char* kCredential = "c2VjcmV0LWNyZWRlbnRpYWwtb2YtdGhlLXRpbGwtMDE";
  using Answerer = std::function<std::string(const Received&)>;

  explicit FakeHub(EVP_PKEY* key, std::string code = "12345678", std::string grant_body = "", Answerer other = {})
      : cert_(self_signed(key)), ctx_(SSL_CTX_new(TLS_server_method())), code_(std::move(code)),
        grant_body_(std::move(grant_body)), other_(std::move(other)) {
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX_use_certificate(ctx_, cert_.get());
    SSL_CTX_use_PrivateKey(ctx_, key);
    const Listener listener = loopback_listener(8);
    listener_ = listener.fd;
    port_ = listener.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeHub() {
    stop();
    ::close(listener_);
    SSL_CTX_free(ctx_);
  }
  FakeHub(const FakeHub&) = delete;
  FakeHub& operator=(const FakeHub&) = delete;

  std::uint16_t port() const { return port_; }

  // Lets the connection in hand end and takes no more.
  void stop() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
  }
  // Read only after stop(): the handshake may end on this side after the client is done.
  int handshakes() const { return handshakes_; }
  // Recorded before the answer is sent.
  std::vector<Received> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  // The bytes of answers that the client took before it hung up (and the
  // kernel's buffers between them).
  std::size_t sent() const { return sent_; }

 private:
  void serve() {
    while (!stopping_) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) == 1) {
        ++handshakes_;
        if (auto request = read_request(ssl)) {
          const std::string answer = answer_to(*request);
          record(std::move(*request));
          send(ssl, answer);
        }
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      ::close(fd);
    }
  }

  void send(SSL* ssl, std::string_view answer) {
    constexpr std::size_t kPiece = 1 << 16;
    for (std::size_t at = 0; at < answer.size(); at += kPiece) {
      const std::size_t size = std::min(kPiece, answer.size() - at);
      if (SSL_write(ssl, answer.data() + at, static_cast<int>(size)) <= 0) return;
      sent_ += size;
    }
  }

  void record(Received request) {
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(request));
  }

  static std::optional<Received> read_request(SSL* ssl) {
    std::string data;
    char chunk[4096];
    std::size_t end = std::string::npos;
    while (end == std::string::npos) {
      const int n = SSL_read(ssl, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      data.append(chunk, static_cast<std::size_t>(n));
      end = data.find("\r\n\r\n");
    }
    Received request{data.substr(0, end + 2), data.substr(end + 4)};
    std::size_t length = 0;
    if (auto at = request.head.find("Content-Length: "); at != std::string::npos) {
      length = std::stoul(request.head.substr(at + 16));
    }
    while (request.body.size() < length) {
      const int n = SSL_read(ssl, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      request.body.append(chunk, static_cast<std::size_t>(n));
    }
    return request;
  }

  std::string answer_to(const Received& request) const {
    const bool pairing = request.head.starts_with("POST /api/lan/pair ");
    if (!pairing && other_) return other_(request);
    const bool pairs = pairing && request.body.find(R"("code":")" + code_ + '"') != std::string::npos;
    if (!pairs) return json_answer(403, R"({"code":"lan_hub_pairing_refused","message":"refused"})");
    return json_answer(200, grant_body_.empty() ? std::string(R"({"credential":")") + kCredential +
                                                      R"(","hubName":"Front Hub","deviceUid":"D1"})"
                                                : grant_body_);
  }

  static std::string json_answer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Forbidden") +
           "\r\ncontent-type: application/json\r\ncontent-length: " + std::to_string(body.size()) +
           "\r\nconnection: close\r\n\r\n" + body;
  }

  Cert cert_;
  SSL_CTX* ctx_;
  std::string code_;
  std::string grant_body_;
  Answerer other_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::atomic<int> handshakes_ = 0;
  std::atomic<std::size_t> sent_ = 0;
  std::mutex mutex_;
  std::vector<Received> received_;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
inline std::uint16_t closed_port() {
  const Listener bound = loopback_listener(0);
  ::close(bound.fd);
  return bound.port;
}

}  // namespace wendrilo::lan::client::testing
