/*
 * Sets the program's fixed TLS limits on an OpenSSL context: the protocol range, the key-exchange
 * groups, then the TLS 1.3 and TLS 1.2 suite lists.
 */
#include "common/tls_policy.h"

namespace wendrilo::common {

namespace {

constexpr const char* kGroups = "X25519:P-256:P-384";
constexpr const char* kTls13Suites = "TLS_AES_256_GCM_SHA384:TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256";
constexpr const char* kTls12Suites =
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-CHACHA20-POLY1305:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-CHACHA20-POLY1305";

}  // namespace

bool apply_tls_policy(SSL_CTX* context) {
  // The chain stops at the first call that does not return 1, so a false result can leave the
  // earlier settings applied.
  return SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1 &&
         SSL_CTX_set_max_proto_version(context, TLS1_3_VERSION) == 1 &&
         SSL_CTX_set1_groups_list(context, kGroups) == 1 && SSL_CTX_set_ciphersuites(context, kTls13Suites) == 1 &&
         SSL_CTX_set_cipher_list(context, kTls12Suites) == 1;
}

}  // namespace wendrilo::common
