/*
 * Seals and opens secrets through a DataProtector. The entropy passed is a SHA-256 over the store
 * tag, purpose and context, joined by a 0x1F byte, so a blob opens only under the same purpose and
 * context it was sealed with. Protector errors are wrapped as SecretStoreUnavailable.
 */
#include "device/secret_store.h"

namespace wendrilo::device {

namespace {

// Keeps fields apart in the hash: purpose "ab" with context "c" hashes differently from purpose
// "a" with context "bc".
constexpr std::uint8_t kSeparator[] = {0x1F};

}  // namespace

Sha256 secret_store_entropy(std::string_view purpose, std::string_view context) {
  return sha256({bytes_of(kStoreTag), kSeparator, bytes_of(purpose), kSeparator, bytes_of(context)});
}

std::expected<std::vector<std::uint8_t>, DeviceError> seal_secret(const DataProtector& protector,
                                                                        std::string_view purpose,
                                                                        std::string_view context,
                                                                        std::span<const std::uint8_t> plaintext) {
  auto sealed = protector.protect(plaintext, secret_store_entropy(purpose, context));
  if (!sealed) return std::unexpected(errors::SecretStoreUnavailable{"CryptProtectData failed: " + sealed.error()});
  return std::move(*sealed);
}

std::expected<SecretBytes, DeviceError> unseal_secret(const DataProtector& protector, std::string_view purpose,
                                                            std::string_view context,
                                                            std::span<const std::uint8_t> blob) {
  auto opened = protector.unprotect(blob, secret_store_entropy(purpose, context));
  if (!opened) {
    return std::unexpected(errors::SecretStoreUnavailable{"CryptUnprotectData failed: " + opened.error()});
  }
  return std::move(*opened);
}

}  // namespace wendrilo::device
