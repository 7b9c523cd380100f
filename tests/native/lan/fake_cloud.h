/*
 * Serves HTTP/1.1 on loopback for LAN hub tests and gives helpers that build its answers. The
 * constructor binds a port the kernel picks and starts an acceptor thread. Each accepted
 * connection gets its own thread, which reads requests one after another, records each under the
 * lock, then calls the current Answerer outside the lock and writes the reply. answer_with, seen
 * and forget share that lock with those threads, so a test may swap answers or read the record
 * while requests arrive. push_answer builds a push reply from a request body, and token_with
 * builds a bearer token around given claims.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "lan/hub/base64.h"

namespace wendrilo::lan::hub::testing {

// A request as the cloud received it.
struct CloudSeen {
  std::string method;
  std::string target;
  std::string head;  // request line and headers
  std::string body;

  // The first value of the header, names compared in lower case.
  std::string header(std::string name) const {
    std::string lowered = head;
    std::ranges::transform(lowered, lowered.begin(), ::tolower);
    std::ranges::transform(name, name.begin(), ::tolower);
    const auto at = lowered.find("\r\n" + name + ":");
    if (at == std::string::npos) return {};
    const auto start = head.find_first_not_of(' ', at + name.size() + 3);
    return head.substr(start, head.find("\r\n", start) - start);
  }
};

// Status 0: the connection is closed without an answer, as a cloud out of reach.
struct CloudAnswer {
  unsigned status = 200;
  std::string body = "{}";
  std::string content_type = "application/json";
};

// A plain-HTTP stand-in of the cloud on 127.0.0.1 whose answers come from a
// function of the request; keeps connections alive and records every request.
class FakeCloud {
 public:
  using Answerer = std::function<CloudAnswer(const CloudSeen&)>;

  // sin_port is left zero, so bind takes any free port and getsockname reads back the one chosen.
  explicit FakeCloud(Answerer answer) : answer_(std::move(answer)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 64);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_all(); });
  }
  // The order matters. Shutting the listener wakes accept4 so the acceptor ends and connections_
  // stops growing before it is walked. Shutting each open socket then wakes its thread's recv, so
  // every join returns.
  ~FakeCloud() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    {
      std::lock_guard held(lock_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& thread : connections_) thread.join();
    ::close(listener_);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void answer_with(Answerer answer) {
    std::lock_guard held(lock_);
    answer_ = std::move(answer);
  }
  std::vector<CloudSeen> seen() {
    std::lock_guard held(lock_);
    return seen_;
  }
  void forget() {
    std::lock_guard held(lock_);
    seen_.clear();
  }

 private:
  void accept_all() {
    while (!stopping_) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      // After the destructor shuts the listener, accept4 fails and the loop ends.
      if (fd < 0) return;
      std::lock_guard held(lock_);
      open_.push_back(fd);
      connections_.emplace_back([this, fd] { serve(fd); });
    }
  }

  void serve(int fd) {
    // Bytes read past one request stay here for the next one on the same connection.
    std::string pending;
    char chunk[65536];
    while (true) {
      std::size_t end;
      while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) return close_fd(fd);
        pending.append(chunk, static_cast<std::size_t>(got));
      }
      CloudSeen request;
      request.head = pending.substr(0, end);
      pending.erase(0, end + 4);
      const auto first_space = request.head.find(' ');
      request.method = request.head.substr(0, first_space);
      request.target = request.head.substr(first_space + 1, request.head.find(' ', first_space + 1) - first_space - 1);
      const std::string length = request.header("content-length");
      // A request without Content-Length is read as having an empty body.
      const std::size_t wanted = length.empty() ? 0 : std::stoul(length);
      while (pending.size() < wanted) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) return close_fd(fd);
        pending.append(chunk, static_cast<std::size_t>(got));
      }
      request.body = pending.substr(0, wanted);
      pending.erase(0, wanted);
      // The answerer is copied under the lock and called outside it, so answer_with may replace it
      // mid-request and a slow answer does not hold up other connections.
      Answerer answer;
      {
        std::lock_guard held(lock_);
        seen_.push_back(request);
        answer = answer_;
      }
      const CloudAnswer reply = answer(request);
      if (reply.status == 0) return close_fd(fd);
      // The reason phrase is always "X".
      const std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Type: " + reply.content_type +
                               "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body;
      if (::send(fd, text.data(), text.size(), MSG_NOSIGNAL) < 0) return close_fd(fd);
    }
  }

  // Takes the descriptor out of open_ under the lock before closing it, so the destructor never
  // shuts a descriptor that was already closed.
  void close_fd(int fd) {
    std::lock_guard held(lock_);
    std::erase(open_, fd);
    ::close(fd);
  }

  Answerer answer_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex lock_;
  std::vector<int> open_;
  std::vector<CloudSeen> seen_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

// The cloud's push answer to a pushed batch: every event applied but those
// named, which it rejects without a reason.
inline CloudAnswer push_answer(const CloudSeen& seen, const std::set<std::string>& rejected = {}) {
  // For events "a", "b" and "c" with rejected {"b"}, this gives applied 2, latestVersion 2 and
  // rejected [{"eventId":"b"}]. A body that does not parse, or has no events, gives applied 0.
  const auto body = common::parse_json(seen.body);
  common::json refused = common::json::array();
  std::size_t applied = 0;
  if (body && body->is_object() && body->contains("events")) {
    for (const auto& event : (*body)["events"]) {
      const std::string id = event.value("eventId", "");
      if (rejected.contains(id)) {
        refused.push_back({{"eventId", id}});
      } else {
        ++applied;
      }
    }
  }
  return CloudAnswer{200, common::dump_json(common::json{{"applied", applied},
                                                         {"duplicates", common::json::array()},
                                                         {"latestVersion", applied},
                                                         {"rejected", refused}})};
}

// An unsigned bearer token with the claims the hub reads.
inline std::string token_with(const std::string& claims_json) {
  // The claims go in the middle part, base64url-encoded; the first and last parts are fixed and no
  // signature is computed.
  const std::vector<std::uint8_t> bytes(claims_json.begin(), claims_json.end());
  return "eyJhbGciOiJIUzI1NiJ9." + encode_base64url(bytes) + ".c2ln";
}

}  // namespace wendrilo::lan::hub::testing
