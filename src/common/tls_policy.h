#pragma once

#include <openssl/ssl.h>

namespace wendrilo::common {

// The TLS settings every client of the program uses, never left to the
// library's defaults: TLS 1.2 to 1.3, forward-secret key exchange over X25519,
// P-256 and P-384 in that order, and nine authenticated cipher suites (the
// three TLS 1.3 suites, then ECDHE-ECDSA and ECDHE-RSA with AES-256-GCM,
// AES-128-GCM and ChaCha20-Poly1305). Answers whether OpenSSL took them all.
bool apply_tls_policy(SSL_CTX* context);

}  // namespace wendrilo::common
