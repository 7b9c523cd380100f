/*
 * Finds which till sent a request to the hub. A proven token's device wins outright. Otherwise the
 * request's credential is hashed with SHA-256 and compared against each pairing record's stored
 * hash while the pairings lock is held. A device id from the header, when present, must match the
 * record found.
 */
#include "lan/hub/authenticate.h"

#include <openssl/crypto.h>

#include "common/hex.h"
#include "device/digest.h"
#include "lan/hub/token_proving.h"

namespace wendrilo::lan::hub {

namespace {

// The stored hash as 32 bytes; none unless it is exactly 64 hexadecimal digits.
std::optional<std::vector<std::uint8_t>> stored_digest(const std::string& hash) {
  constexpr std::size_t kHexLength = 64;
  if (hash.size() != kHexLength) return std::nullopt;
  return common::read_hex(hash);
}

}  // namespace

std::expected<std::string, const HubRefusal*> authenticate_device(HubState& state,
                                                                  const RequestCredentials& credentials) {
  // Every request, token or not, must first pass tenant_of_request.
  if (!tenant_of_request(state, credentials)) return std::unexpected(&kTokenUnproven);
  if (credentials.token_device) return *credentials.token_device;
  if (!credentials.credential) {
    // A header device id with no credential is reported as an unpaired device rather than a
    // request without identity.
    return std::unexpected(credentials.header_device ? &kDeviceUnpaired : &kRequiresIdentity);
  }
  const auto digest = device::sha256({device::bytes_of(*credentials.credential)});
  std::optional<std::string> paired;
  {
    std::lock_guard held(state.pairings.lock);
    for (const auto& record : state.pairings.value.records) {
      // A record whose hash is not 64 hex digits is skipped rather than ending the search.
      auto stored = stored_digest(record.credential_hash);
      // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not show how
      // much of a stored hash matched.
      if (stored && CRYPTO_memcmp(stored->data(), digest.data(), digest.size()) == 0) {
        paired = record.device_uid;
        break;
      }
    }
  }
  if (!paired) return std::unexpected(&kPairingUnknown);
  // The header may name a device, but it cannot override the one the credential proves.
  if (credentials.header_device && *credentials.header_device != *paired) return std::unexpected(&kDeviceMismatch);
  return std::move(*paired);
}

}  // namespace wendrilo::lan::hub
