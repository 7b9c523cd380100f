/*
 * Test helpers for the LAN client's TLS: EC keys, self-signed certificates shaped by CertShape,
 * DER and pin encoding through the client's spki_pin, loopback sockets, a one-connection TlsServer
 * on its own thread, and connect_to, which performs a single client handshake with a given
 * SSL_CTX. A test makes a key and a certificate, starts a TlsServer, connects to its port and
 * reads the ServerView once view() has joined the server thread. OpenSSL objects are held by
 * unique_ptr with free functors, or freed explicitly before each helper returns.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "lan/client/key_pin.h"

namespace wendrilo::lan::client::testing {

// These deleters let Key and Cert release OpenSSL objects through OpenSSL's own free functions.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// EVP_EC_gen makes a fresh key on the named curve, and the tests use P-256 and P-384.
inline Key new_key(const char* curve = "P-256") { return Key(EVP_EC_gen(curve)); }

// The parts of a certificate that self_signed can vary, so the pin tests can show that version,
// dates and subject name make no difference.
struct CertShape {
  bool explicit_version = true;  // a version 1 certificate leaves the field out
  bool expired = false;
  std::string name = "hub.local";
};

// A throwaway self-signed certificate for the key.
inline Cert self_signed(EVP_PKEY* key, const CertShape& shape = {}) {
  Cert cert(X509_new());
  X509_set_version(cert.get(), shape.explicit_version ? X509_VERSION_3 : X509_VERSION_1);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 7);
  const long day = 24 * 60 * 60;
  // Normally the certificate is valid from a day ago for a year; when expired it runs from 30 days
  // ago until a day ago, so it has already lapsed.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), shape.expired ? -30 * day : -day);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), shape.expired ? -day : 365 * day);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(shape.name.c_str()), -1,
                             -1, 0);
  // Issuer equals subject and the certificate is signed with its own key using SHA-256, which
  // makes it self-signed.
  X509_set_issuer_name(cert.get(), name);
  X509_set_pubkey(cert.get(), key);
  X509_sign(cert.get(), key, EVP_sha256());
  return cert;
}

// The DER encoding of an OpenSSL object by its i2d function.
template <class T>
std::vector<std::uint8_t> encoded(const T* object, int (*i2d)(const T*, unsigned char**)) {
  // Given a null output pointer, i2d allocates the buffer itself, which is copied into the vector
  // and then released with OPENSSL_free.
  unsigned char* der = nullptr;
  const int length = i2d(object, &der);
  std::vector<std::uint8_t> bytes(der, der + length);
  OPENSSL_free(der);
  return bytes;
}

inline std::vector<std::uint8_t> der_of(X509* cert) { return encoded<X509>(cert, i2d_X509); }
inline std::vector<std::uint8_t> spki_der_of(EVP_PKEY* key) { return encoded<EVP_PKEY>(key, i2d_PUBKEY); }
// This is the pin the client computes, spki_pin over the key's DER SubjectPublicKeyInfo, so it
// depends on the public key only and not on the certificate.
inline std::string pin_of(EVP_PKEY* key) { return spki_pin(spki_der_of(key)); }

struct Listener {
  int fd;
  std::uint16_t port;
};

// A socket bound to a free port on 127.0.0.1, listening when the backlog is set.
inline Listener loopback_listener(int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // With a backlog of 0 the socket is bound but never listens, so connecting to it is refused.
  if (backlog > 0) ::listen(fd, backlog);
  // The address was bound with port 0, so the kernel chose the port, and getsockname reads it
  // back.
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return {fd, ntohs(address.sin_port)};
}

// What the server saw of the client.
struct ServerView {
  bool handshake_done = false;
  std::vector<std::string> alpn_offered;
  bool client_sent_certificate = false;
};

// A one-connection TLS server on 127.0.0.1 with the given certificate and key.
// It asks for a client certificate (and takes any) so that one would show.
class TlsServer {
 public:
  TlsServer(X509* cert, EVP_PKEY* key, int max_version = TLS1_3_VERSION) : ctx_(SSL_CTX_new(TLS_server_method())) {
    // Either side may write to a peer that has already hung up.
    std::signal(SIGPIPE, SIG_IGN);
    // Protocols below TLS 1.2 need security level 0 and a lowered cipher list before OpenSSL will
    // negotiate them, and the floor is opened down to TLS 1.0.
    if (max_version < TLS1_2_VERSION) {
      SSL_CTX_set_security_level(ctx_, 0);
      SSL_CTX_set_cipher_list(ctx_, "DEFAULT:@SECLEVEL=0");
      SSL_CTX_set_min_proto_version(ctx_, TLS1_VERSION);
    }
    SSL_CTX_set_max_proto_version(ctx_, max_version);
    SSL_CTX_use_certificate(ctx_, cert);
    SSL_CTX_use_PrivateKey(ctx_, key);
    // Requests a client certificate but accepts whatever arrives, so a certificate would show in
    // the view without failing the handshake.
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, [](int, X509_STORE_CTX*) { return 1; });
    // view_ is passed as the callback argument, so the offered ALPN list lands in this server's
    // view.
    SSL_CTX_set_alpn_select_cb(ctx_, select_alpn, &view_);

    const Listener listener = loopback_listener(1);
    listener_ = listener.fd;
    port_ = listener.port;
    // The thread serves exactly one connection, and both the destructor and view() join it.
    thread_ = std::thread([this] { serve(); });
  }
  ~TlsServer() {
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
    SSL_CTX_free(ctx_);
  }
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  std::uint16_t port() const { return port_; }
  // Waits for the one connection to end.
  const ServerView& view() {
    // Joining first ensures the thread has finished writing view_ before it is read.
    if (thread_.joinable()) thread_.join();
    return view_;
  }

 private:
  static int select_alpn(SSL*, const unsigned char** out, unsigned char* out_length, const unsigned char* in,
                         unsigned in_length, void* arg) {
    auto* view = static_cast<ServerView*>(arg);
    // Walks the length-prefixed ALPN wire list: for "\x08http/1.1" the entry at offset 0 has
    // length 8, and the next would start at offset 9.
    for (unsigned at = 0; at < in_length; at += 1 + in[at]) {
      view->alpn_offered.emplace_back(reinterpret_cast<const char*>(in + at + 1), in[at]);
    }
    *out = in + 1;
    *out_length = in[0];
    return SSL_TLSEXT_ERR_OK;
  }

  void serve() {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    // Only a completed handshake marks handshake_done and looks for a client certificate.
    if (SSL_accept(ssl) == 1) {
      view_.handshake_done = true;
      // get1 returns a counted reference, which is released right after the check.
      X509* peer = SSL_get1_peer_certificate(ssl);
      view_.client_sent_certificate = peer != nullptr;
      X509_free(peer);
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ::close(fd);
  }

  SSL_CTX* ctx_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  ServerView view_;
  std::thread thread_;
};

// How one client handshake with the context ended.
struct ClientResult {
  bool connected = false;
  int version = 0;
  std::string alpn;
  std::string errors;  // the TLS error queue's texts when it failed
};

inline ClientResult connect_to(SSL_CTX* ctx, std::uint16_t port) {
  ClientResult result;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  // If the TCP connect fails, the result is returned unconnected with no error text.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return result;
  }
  SSL* ssl = SSL_new(ctx);
  SSL_set_fd(ssl, fd);
  // Clears any earlier errors so that errors lists only this handshake's failures.
  ERR_clear_error();
  if (SSL_connect(ssl) == 1) {
    result.connected = true;
    result.version = SSL_version(ssl);
    const unsigned char* alpn = nullptr;
    unsigned length = 0;
    SSL_get0_alpn_selected(ssl, &alpn, &length);
    result.alpn.assign(reinterpret_cast<const char*>(alpn), length);
    SSL_shutdown(ssl);
  } else {
    const char* data = nullptr;
    int flags = 0;
    // Drains the whole error queue, appending each reason and any attached text, each followed by
    // "; ".
    while (unsigned long code = ERR_get_error_all(nullptr, nullptr, nullptr, &data, &flags)) {
      if (const char* reason = ERR_reason_error_string(code)) result.errors += std::string(reason) + "; ";
      if ((flags & ERR_TXT_STRING) != 0) result.errors += std::string(data) + "; ";
    }
  }
  SSL_free(ssl);
  ::close(fd);
  return result;
}

}  // namespace wendrilo::lan::client::testing
