#pragma once

#include <memory>
#include <optional>
#include <string>

#include <openssl/ssl.h>

#include "lan/client/pin_verifier.h"

namespace wendrilo::lan::client {

struct SslCtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using SslCtx = std::unique_ptr<SSL_CTX, SslCtxFree>;

// The TLS client side of one connection attempt to a hub, and what its
// verifier saw. The context owns its verifier.
struct ClientConfig {
  SslCtx ctx;
  std::shared_ptr<Seen> seen;
};

// TLS 1.3 or 1.2 with the groups, suites and signature schemes set here, ALPN
// "http/1.1", no client certificate, and the server trusted by its key pin alone
// (any findable key when `expected` is none).
ClientConfig pinned_client_config(std::optional<std::string> expected);

}  // namespace wendrilo::lan::client
