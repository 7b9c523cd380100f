#include "lan/client/client_config.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include "common/fatal.h"
#include "common/tls_policy.h"

namespace wendrilo::lan::client {

namespace {

// Beside the program's TLS policy: signature schemes without SHA-1.
constexpr const char* kSignatureSchemes =
    "ecdsa_secp384r1_sha384:ecdsa_secp256r1_sha256:ed25519:rsa_pss_rsae_sha512:rsa_pss_rsae_sha384:"
    "rsa_pss_rsae_sha256:rsa_pkcs1_sha512:rsa_pkcs1_sha384:rsa_pkcs1_sha256";
constexpr unsigned char kAlpn[] = "\x08http/1.1";

void free_verifier(void* /*parent*/, void* verifier, CRYPTO_EX_DATA* /*data*/, int /*index*/, long /*argl*/,
                   void* /*argp*/) {
  delete static_cast<PinVerifier*>(verifier);
}

// Where a context keeps its verifier, so that the verifier lives exactly as
// long as the context.
int verifier_slot() {
  static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, free_verifier);
  if (slot < 0) common::fatal("no TLS context slot for the key pin verifier");
  return slot;
}

// Takes the place of the library's chain validation.
int check_server_certificate(X509_STORE_CTX* store, void* arg) {
  const auto& verifier = *static_cast<const PinVerifier*>(arg);
  unsigned char* der = nullptr;
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  const int length = leaf ? i2d_X509(leaf, &der) : 0;
  std::span<const std::uint8_t> bytes;
  if (length > 0) bytes = {der, static_cast<std::size_t>(length)};
  auto verdict = verify_server_cert(verifier, bytes);
  OPENSSL_free(der);
  if (verdict) return 1;
  X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  ERR_raise_data(ERR_LIB_SSL, SSL_R_CERTIFICATE_VERIFY_FAILED, "%s", verdict.error().c_str());
  return 0;
}

void require(bool done, const char* what) {
  if (!done) common::fatal(what);
}

}  // namespace

ClientConfig pinned_client_config(std::optional<std::string> expected) {
  auto seen = std::make_shared<Seen>();
  SslCtx ctx(SSL_CTX_new(TLS_client_method()));
  require(ctx != nullptr, "cannot create a TLS client context");
  require(common::apply_tls_policy(ctx.get()) && SSL_CTX_set1_sigalgs_list(ctx.get(), kSignatureSchemes) == 1,
          "the LAN client's TLS versions, groups, suites and signature schemes are always valid");
  SSL_CTX_set_options(ctx.get(), SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
  // Zero means success here.
  require(SSL_CTX_set_alpn_protos(ctx.get(), kAlpn, sizeof kAlpn - 1) == 0, "ALPN \"http/1.1\" is always valid");

  auto* verifier = new PinVerifier{std::move(expected), seen};
  require(SSL_CTX_set_ex_data(ctx.get(), verifier_slot(), verifier) == 1, "cannot attach the key pin verifier");
  SSL_CTX_set_cert_verify_callback(ctx.get(), check_server_certificate, verifier);
  // Without it a refused certificate would not end the handshake.
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  return {std::move(ctx), std::move(seen)};
}

}  // namespace wendrilo::lan::client
