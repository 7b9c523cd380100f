/*
 * Implements the pin check that a TLS connection runs on the server's end-entity certificate,
 * together with a mutex-guarded record of what that check saw. verify_server_cert records the
 * certificate's pin before deciding, so a probe or a refused handshake can still report the
 * fingerprint. It also marks a mismatch on every refusal.
 */
#include "lan/client/pin_verifier.h"

#include "lan/client/key_pin.h"

namespace wendrilo::lan::client {

std::optional<std::string> Seen::fingerprint() const {
  std::lock_guard lock(mutex_);
  return fingerprint_;
}

bool Seen::mismatch() const {
  std::lock_guard lock(mutex_);
  return mismatch_;
}

void Seen::record_fingerprint(std::optional<std::string> pin) {
  std::lock_guard lock(mutex_);
  fingerprint_ = std::move(pin);
}

void Seen::record_mismatch() {
  std::lock_guard lock(mutex_);
  mismatch_ = true;
}

std::expected<void, std::string> verify_server_cert(const PinVerifier& verifier,
                                                    std::span<const std::uint8_t> end_entity_der) {
  auto pin = certificate_pin(end_entity_der);
  // Recorded before the decision, even for a certificate about to be refused; it is none when no
  // key could be found.
  verifier.seen->record_fingerprint(pin);
  // A key that cannot be found is never trusted, not even on first use.
  const bool accepted = pin && (!verifier.expected || *pin == *verifier.expected);
  if (accepted) return {};
  verifier.seen->record_mismatch();
  return std::unexpected(std::string(kNotPinnedKey));
}

}  // namespace wendrilo::lan::client
