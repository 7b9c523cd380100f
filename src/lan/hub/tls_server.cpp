#include "lan/hub/tls_server.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "common/tls_policy.h"
#include "lan/hub/hub_key.h"

namespace wendrilo::lan::hub {

namespace {

constexpr unsigned char kHttp11[] = "\x08http/1.1";

// Picks "http/1.1" from the client's list; a client that offers protocols
// but not that one is turned away.
int select_http11(SSL*, const unsigned char** out, unsigned char* out_length, const unsigned char* offered,
                  unsigned int offered_length, void*) {
  unsigned char* chosen = nullptr;
  if (SSL_select_next_proto(&chosen, out_length, kHttp11, sizeof kHttp11 - 1, offered, offered_length) !=
      OPENSSL_NPN_NEGOTIATED) {
    return SSL_TLSEXT_ERR_ALERT_FATAL;
  }
  *out = chosen;
  return SSL_TLSEXT_ERR_OK;
}

HubCertError load_error(std::string cause) { return HubCertError{HubCertError::Kind::load, {}, std::move(cause)}; }

// A context and the OpenSSL library context it was made in, which outlives it.
// Each of the hub's workers has its own: OpenSSL 3 guards a library context's
// shared tables with locks, and two threads handshaking in one context spend
// a tenth of each handshake passing those locks between them.
struct OwnTls {
  OwnTls(OSSL_LIB_CTX* made_in, SSL_CTX* made) : library(made_in, OSSL_LIB_CTX_free), context(made) {}
  std::unique_ptr<OSSL_LIB_CTX, decltype(&OSSL_LIB_CTX_free)> library;
  boost::asio::ssl::context context;
};

std::expected<std::shared_ptr<OwnTls>, HubCertError> own_tls() {
  OSSL_LIB_CTX* library = OSSL_LIB_CTX_new();
  SSL_CTX* ctx = library ? SSL_CTX_new_ex(library, nullptr, TLS_server_method()) : nullptr;
  if (!ctx) {
    OSSL_LIB_CTX_free(library);
    return std::unexpected(load_error(openssl_error()));
  }
  return std::make_shared<OwnTls>(library, ctx);
}

}  // namespace

TicketKeys::~TicketKeys() { OPENSSL_cleanse(bytes.data(), bytes.size()); }

std::expected<TicketKeys, HubCertError> new_ticket_keys() {
  TicketKeys keys;
  if (RAND_bytes(keys.bytes.data(), static_cast<int>(keys.bytes.size())) != 1) {
    return std::unexpected(load_error(openssl_error()));
  }
  return keys;
}

std::expected<std::shared_ptr<boost::asio::ssl::context>, HubCertError> server_tls(const CertificateMaterial& material,
                                                                                  const TicketKeys& tickets) {
  if (material.chain.empty()) return std::unexpected(load_error("the certificate chain is empty"));
  auto own = own_tls();
  if (!own) return std::unexpected(own.error());
  OSSL_LIB_CTX* library = (*own)->library.get();
  SSL_CTX* ctx = (*own)->context.native_handle();
  std::shared_ptr<boost::asio::ssl::context> context(*own, &(*own)->context);
  // Compressed records would let their lengths give away what they hold.
  SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION);
  if (SSL_CTX_set_tlsext_ticket_keys(ctx, const_cast<unsigned char*>(tickets.bytes.data()), tickets.bytes.size()) != 1) {
    return std::unexpected(load_error(openssl_error()));
  }
  if (!common::apply_tls_policy(ctx)) return std::unexpected(load_error("the TLS settings were refused: " + openssl_error()));
  SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
  SSL_CTX_set_alpn_select_cb(ctx, select_http11, nullptr);
  // Browsers that open the web bundle resume with a ticket; tills never do.
  // So a connection gets one ticket, not OpenSSL's default of two, and not as
  // the handshake ends: it leaves with the connection's first answer (see
  // serve_http), in the same write, which spares every connection a send.
  if (SSL_CTX_set_num_tickets(ctx, 0) != 1) return std::unexpected(load_error(openssl_error()));
  // The chain sent is the one stored, as it is. Left to itself, OpenSSL would
  // try to complete it from its own store in every handshake.
  SSL_CTX_set_mode(ctx, SSL_MODE_NO_AUTO_CHAIN);
  for (std::size_t at = 0; at < material.chain.size(); ++at) {
    const unsigned char* der = material.chain[at].data();
    X509* certificate = X509_new_ex(library, nullptr);
    if (!certificate || !d2i_X509(&certificate, &der, static_cast<long>(material.chain[at].size()))) {
      X509_free(certificate);
      return std::unexpected(load_error(openssl_error()));
    }
    const int used = at == 0 ? SSL_CTX_use_certificate(ctx, certificate) : SSL_CTX_add0_chain_cert(ctx, certificate);
    if (at == 0 || used != 1) X509_free(certificate);
    if (used != 1) return std::unexpected(load_error(openssl_error()));
  }
  const unsigned char* key_der = material.key_pkcs8.data();
  EVP_PKEY* key = d2i_AutoPrivateKey_ex(nullptr, &key_der, static_cast<long>(material.key_pkcs8.size()), library, nullptr);
  if (!key) return std::unexpected(load_error(openssl_error()));
  const int used = SSL_CTX_use_PrivateKey(ctx, key);
  EVP_PKEY_free(key);
  if (used != 1 || SSL_CTX_check_private_key(ctx) != 1) return std::unexpected(load_error(openssl_error()));
  return context;
}

}  // namespace wendrilo::lan::hub
