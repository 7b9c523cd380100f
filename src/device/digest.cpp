/*
 * Computes SHA-256 and HMAC-SHA-256 with OpenSSL, ending the process through common::fatal on any
 * library failure instead of returning an error.
 */
#include "device/digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "common/fatal.h"

namespace wendrilo::device {

Sha256 sha256(std::initializer_list<std::span<const std::uint8_t>> pieces) {
  Sha256 out{};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Each later step runs only while ok holds, and the context is freed either way before a failure
  // is reported.
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
  for (auto piece : pieces) ok = ok && EVP_DigestUpdate(ctx, piece.data(), piece.size()) == 1;
  ok = ok && EVP_DigestFinal_ex(ctx, out.data(), nullptr) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) common::fatal("SHA-256 failed");
  return out;
}

Sha256 hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
  Sha256 out{};
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), out.data(),
            &length) ||
      length != out.size()) {
    common::fatal("HMAC-SHA-256 failed");
  }
  return out;
}

}  // namespace wendrilo::device
