#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wendrilo::lan::client {

// What one connection attempt saw of the server's key; read by whoever started
// the attempt once the handshake has ended. Each field is locked only while it
// is read or written.
class Seen {
 public:
  // The pin of the certificate last examined; none before one was, or when no
  // key could be found in it.
  std::optional<std::string> fingerprint() const;
  // Whether the certificate was refused.
  bool mismatch() const;

  void record_fingerprint(std::optional<std::string> pin);
  void record_mismatch();

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> fingerprint_;
  bool mismatch_ = false;
};

// The message a refused certificate ends the handshake with.
inline constexpr std::string_view kNotPinnedKey = "the hub's key is not the pinned key";

// Trusts a server by its key alone: no chain, name or validity check. Without
// an expected pin (a probe) any certificate whose key can be found is taken.
// That the server holds the key is proved by the handshake signature, which
// the TLS layer checks against the accepted certificate.
struct PinVerifier {
  std::optional<std::string> expected;
  std::shared_ptr<Seen> seen;
};

// Records the certificate's pin in `seen` and accepts it or refuses it with
// kNotPinnedKey. Only the end-entity certificate matters.
std::expected<void, std::string> verify_server_cert(const PinVerifier& verifier,
                                                    std::span<const std::uint8_t> end_entity_der);

}  // namespace wendrilo::lan::client
