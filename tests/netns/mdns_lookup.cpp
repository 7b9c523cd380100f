// mdns-lookup ADDRESS SERVICE-TYPE SECONDS: browses for a DNS-SD service type on
// the interface holding ADDRESS with libmdnsd's querier, as a device on the shop's
// network would, and prints what it found once the time is up, one block per instance:
//   instance <full name>
//   host <target>
//   port <port>
//   address <dotted decimal>
//   txt <key>=<value>        (one line per pair, read by libmdnsd's TXT parser)
// followed by an empty line. Nothing found prints nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

// libmdnsd's headers are C and name fields and parameters "class".
#define class class_
extern "C" {
#include <mdnsd.h>
#include <sdtxt.h>
}
#undef class

namespace {

struct Browse {
  mdns_daemon_t* daemon;
  std::set<std::string> instances;
};

int on_target(mdns_answer_t*, void*) { return 0; }

int on_instance(mdns_answer_t* answer, void* arg) {
  auto* browse = static_cast<Browse*>(arg);
  if (answer->ttl == 0 || answer->rdname == nullptr) return 0;
  if (browse->instances.insert(answer->rdname).second) {
    mdnsd_query(browse->daemon, answer->rdname, QTYPE_SRV, on_target, browse);
    mdnsd_query(browse->daemon, answer->rdname, QTYPE_TXT, on_target, browse);
  }
  return 0;
}

int on_server(mdns_answer_t* answer, void* arg) {
  auto* browse = static_cast<Browse*>(arg);
  if (answer->ttl != 0 && answer->rdname != nullptr) {
    mdnsd_query(browse->daemon, answer->rdname, QTYPE_A, on_target, browse);
  }
  return 0;
}

int open_socket(in_addr interface) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(5353);
  ip_mreq membership{};
  membership.imr_multiaddr.s_addr = inet_addr("224.0.0.251");
  membership.imr_interface = interface;
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
      ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0 ||
      ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface) != 0) {
    std::perror("mdns-lookup: socket");
    std::exit(2);
  }
  return fd;
}

void print_txt(mdns_answer_t* txt) {
  xht_t* pairs = txt2sd(txt->rdata, txt->rdlen);
  if (pairs == nullptr) return;
  xht_walk(
      pairs,
      [](xht_t*, const char* key, void* value, void*) { std::printf("txt %s=%s\n", key, static_cast<char*>(value)); },
      nullptr);
  xht_free(pairs);
}

}  // namespace

int main(int argc, char** argv) {
  in_addr interface{};
  if (argc != 4 || ::inet_pton(AF_INET, argv[1], &interface) != 1) {
    std::fprintf(stderr, "usage: mdns-lookup ADDRESS SERVICE-TYPE SECONDS\n");
    return 2;
  }
  const int socket = open_socket(interface);
  Browse browse{mdnsd_new(QCLASS_IN, 1000), {}};
  mdnsd_set_address(browse.daemon, interface);
  mdnsd_query(browse.daemon, argv[2], QTYPE_PTR, on_instance, &browse);

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[3]));
  while (std::chrono::steady_clock::now() < end) {
    timeval wait = *mdnsd_sleep(browse.daemon);
    if (wait.tv_sec > 0 || wait.tv_usec > 200000) wait = {0, 200000};
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    const int ready = ::select(socket + 1, &readable, nullptr, nullptr, &wait);
    timeval next{};
    mdnsd_step(browse.daemon, socket, ready > 0, true, &next);
    // Each server named by an instance is asked for its address.
    for (const auto& instance : browse.instances) {
      for (mdns_answer_t* srv = mdnsd_list(browse.daemon, instance.c_str(), QTYPE_SRV, nullptr); srv != nullptr;
           srv = mdnsd_list(browse.daemon, instance.c_str(), QTYPE_SRV, srv)) {
        if (srv->rdname != nullptr && !mdnsd_has_query(browse.daemon, srv->rdname)) on_server(srv, &browse);
      }
    }
  }

  // Instances still announced: a withdrawn one was sent again with no time to live and left the cache.
  std::set<std::string> announced;
  for (mdns_answer_t* ptr = mdnsd_list(browse.daemon, argv[2], QTYPE_PTR, nullptr); ptr != nullptr;
       ptr = mdnsd_list(browse.daemon, argv[2], QTYPE_PTR, ptr)) {
    if (ptr->rdname != nullptr) announced.insert(ptr->rdname);
  }
  for (const auto& instance : announced) {
    std::printf("instance %s\n", instance.c_str());
    if (mdns_answer_t* srv = mdnsd_list(browse.daemon, instance.c_str(), QTYPE_SRV, nullptr)) {
      std::printf("host %s\nport %u\n", srv->rdname ? srv->rdname : "", srv->srv.port);
      if (srv->rdname) {
        if (mdns_answer_t* a = mdnsd_list(browse.daemon, srv->rdname, QTYPE_A, nullptr)) {
          std::printf("address %s\n", inet_ntoa(a->ip));
        }
      }
    }
    if (mdns_answer_t* txt = mdnsd_list(browse.daemon, instance.c_str(), QTYPE_TXT, nullptr)) print_txt(txt);
    std::printf("\n");
  }
  mdnsd_free(browse.daemon);
  ::close(socket);
  return 0;
}
