/*
 * Announces the hub by multicast DNS through libmdnsd. advertise_hub opens a UDP socket on 5353
 * joined to the group on the bind address's interface and builds a daemon. It then publishes the
 * host's A record, the service PTR records, and the instance's SRV and TXT records, and hands
 * daemon, socket and a wake-up pipe to a Responder. The Responder's thread loops on select over
 * socket and pipe, letting the daemon answer and send what is due. Its destructor sets the stop
 * flag, writes to the pipe to end the select, joins after the goodbyes, then frees everything.
 */
#include "lan/hub/mdns.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

// libmdnsd's headers are C and name fields and parameters "class".
#define class class_
extern "C" {
#include <mdnsd.h>
#include <sdtxt.h>
}
#undef class

#include <fmt/format.h>

#include "lan/hub/host_name.h"
#include "lan/hub/status.h"

namespace wendrilo::lan::hub {

namespace {

constexpr std::uint16_t kMdnsPort = 5353;
constexpr const char* kGroup = "224.0.0.251";
// Time to live, in seconds, given to every published record.
constexpr unsigned long kTtl = 120;
constexpr int kFrame = 1000;

std::string system_error(std::string_view what) { return fmt::format("{}: {}", what, std::strerror(errno)); }

// The UDP socket on 5353, shared with any other responder of the machine,
// joined to the group on the bind address's interface only.
std::expected<int, std::string> open_socket(in_addr interface) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(system_error("no UDP socket"));
  const int on = 1;
  const unsigned char ttl = 255;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(kMdnsPort);
  // Bound to any address so datagrams to the group reach the socket; the interface is chosen by
  // the membership and IP_MULTICAST_IF.
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  ip_mreq membership{};
  membership.imr_multiaddr.s_addr = inet_addr(kGroup);
  membership.imr_interface = interface;
  const char* failed = nullptr;
  // Each step runs only if the one before succeeded, and failed names the first step that failed
  // for the error text.
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) failed = "SO_REUSEADDR";
  else if (::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) failed = "SO_REUSEPORT";
  else if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) failed = "binding port 5353";
  else if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) failed = "joining 224.0.0.251";
  else if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface) != 0) failed = "IP_MULTICAST_IF";
  else if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0) failed = "IP_MULTICAST_TTL";
  if (failed) {
    // The message is built before close, which could change errno.
    auto error = system_error(failed);
    ::close(fd);
    return std::unexpected(error);
  }
  return fd;
}

// Conflict callback for the unique records; it does nothing when a conflict is reported.
void ignore_conflict(char*, int, void*) {}

class Responder final : public Advertisement {
 public:
  // Takes ownership of the daemon, the socket and both pipe ends, and starts the thread only after
  // every field it reads is set.
  Responder(mdns_daemon_t* daemon, int socket, int wake[2], std::string full_name)
      : daemon_(daemon), socket_(socket), wake_read_(wake[0]), wake_write_(wake[1]), full_name_(std::move(full_name)) {
    thread_ = std::thread([this] { run(); });
  }
  ~Responder() override {
    // The flag is set before the byte is written, so the check right after select sees it; the
    // write's result is ignored.
    stopping_ = true;
    const char byte = 0;
    (void)!::write(wake_write_, &byte, 1);
    thread_.join();
    // The daemon is freed only after the join, since the thread uses it until its goodbyes are
    // sent.
    mdnsd_free(daemon_);
    ::close(socket_);
    ::close(wake_read_);
    ::close(wake_write_);
  }
  const std::string& full_name() const override { return full_name_; }

 private:
  void run() {
    while (!stopping_) {
      // The timeout is how long until the daemon's next scheduled send; it is copied because
      // select may change the value it is given.
      const timeval* sleep = mdnsd_sleep(daemon_);
      timeval wait = *sleep;
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(socket_, &readable);
      FD_SET(wake_read_, &readable);
      const int ready = ::select(std::max(socket_, wake_read_) + 1, &readable, nullptr, nullptr, &wait);
      // An interrupted select only loops again; any other failure ends the loop, and the goodbyes
      // are still sent.
      if (ready < 0 && errno != EINTR) break;
      if (stopping_) break;
      timeval next{};
      // The daemon reads only when the socket is readable, and is given the chance to send on
      // every pass.
      mdnsd_step(daemon_, socket_, ready > 0 && FD_ISSET(socket_, &readable), true, &next);
    }
    // Goodbyes: every record sent once more with a time to live of zero.
    mdnsd_shutdown(daemon_);
    timeval next{};
    // One last send-only step pushes out what the shutdown queued.
    mdnsd_step(daemon_, socket_, false, true, &next);
  }

  mdns_daemon_t* daemon_;
  int socket_;
  int wake_read_;
  int wake_write_;
  std::string full_name_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

void publish(mdns_daemon_t* daemon, const std::string& full_name, const std::string& host, in_addr address,
             std::uint16_t port) {
  // A unique A record maps host.local. to the bind address.
  mdns_record_t* record = mdnsd_unique(daemon, host.c_str(), QTYPE_A, kTtl, ignore_conflict, nullptr);
  mdnsd_set_ip(daemon, record, address);
  // A shared PTR from the service type to this instance, so browsers of the type find it.
  record = mdnsd_shared(daemon, std::string(kServiceType).c_str(), QTYPE_PTR, kTtl);
  mdnsd_set_host(daemon, record, full_name.c_str());
  // A shared PTR from the DNS-SD service enumeration name to the service type.
  record = mdnsd_shared(daemon, DISCO_NAME, QTYPE_PTR, kTtl);
  mdnsd_set_host(daemon, record, std::string(kServiceType).c_str());
  record = mdnsd_unique(daemon, full_name.c_str(), QTYPE_SRV, kTtl, ignore_conflict, nullptr);
  // The target is copied into a mutable string because mdnsd_set_srv takes a non-const char
  // pointer.
  std::string target = host;
  mdnsd_set_srv(daemon, record, 0, 0, port, target.data());

  const std::string port_text = std::to_string(port);
  xht_t* pairs = xht_new(11);
  xht_set(pairs, const_cast<char*>("hub"), const_cast<char*>("wendrilo"));
  xht_set(pairs, const_cast<char*>("path"), const_cast<char*>("/"));
  xht_set(pairs, const_cast<char*>("api"), const_cast<char*>("/api"));
  xht_set(pairs, const_cast<char*>("port"), const_cast<char*>(port_text.c_str()));
  xht_set(pairs, const_cast<char*>("scheme"), const_cast<char*>("https"));
  int length = 0;
  // sd2txt encodes the table's pairs into a TXT byte buffer and its length.
  unsigned char* txt = sd2txt(pairs, &length);
  xht_free(pairs);
  record = mdnsd_unique(daemon, full_name.c_str(), QTYPE_TXT, kTtl, ignore_conflict, nullptr);
  mdnsd_set_raw(daemon, record, reinterpret_cast<const char*>(txt), static_cast<unsigned short>(length));
  std::free(txt);
}

}  // namespace

std::expected<std::unique_ptr<Advertisement>, std::string> advertise_hub(const std::string& name, std::uint16_t port,
                                                                         const std::string& bind) {
  in_addr address{};
  // Only an IPv4 bind address is accepted, since it picks the interface the socket joins and sends
  // on.
  if (::inet_pton(AF_INET, bind.c_str(), &address) != 1) return std::unexpected("not an IPv4 address: " + bind);
  auto socket = open_socket(address);
  if (!socket) return std::unexpected(socket.error());
  int wake[2];
  // The pipe lets the Responder's destructor wake its thread out of select.
  if (::pipe2(wake, O_CLOEXEC) != 0) {
    auto error = system_error("no wake-up pipe");
    ::close(*socket);
    return std::unexpected(error);
  }
  mdns_daemon_t* daemon = mdnsd_new(QCLASS_IN, kFrame);
  // Each descriptor opened so far is closed on failure; on success the Responder owns them all.
  if (!daemon) {
    ::close(*socket);
    ::close(wake[0]);
    ::close(wake[1]);
    return std::unexpected(std::string("the mDNS responder could not start"));
  }
  mdnsd_set_address(daemon, address);
  const std::string host = host_name();
  // With host "box" and the header's type this gives "Wendrilo on box._wendrilo._tcp.local.".
  const std::string full_name = fmt::format("{} on {}.{}", name, host, kServiceType);
  publish(daemon, full_name, host + ".local.", address, port);
  return std::make_unique<Responder>(daemon, *socket, wake, full_name);
}

}  // namespace wendrilo::lan::hub
