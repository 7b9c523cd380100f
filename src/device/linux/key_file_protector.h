#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "device/data_protector.h"

namespace wendrilo::device::linux {

// Seals with AES-256-GCM under a key derived (HKDF-SHA-256) from the user's
// 32-byte master key file and the machine id; the entropy is the additional
// authenticated data. Blob: magic, nonce, ciphertext, tag. The key file is
// made on the first seal (mode 0600) and never replaced: losing it loses
// every secret sealed with it.
class KeyFileProtector final : public DataProtector {
 public:
  // A binding that could not be resolved is reported by every call.
  KeyFileProtector(std::expected<std::filesystem::path, std::string> key_file,
                   std::expected<std::string, std::string> machine_id);

  std::expected<std::vector<std::uint8_t>, std::string> protect(
      std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> entropy) const override;
  std::expected<SecretBytes, std::string> unprotect(std::span<const std::uint8_t> blob,
                                                    std::span<const std::uint8_t> entropy) const override;

 private:
  // The derived key; the master key file is made first when `create` is set.
  std::expected<SecretBytes, std::string> derive_key(bool create) const;

  std::expected<std::filesystem::path, std::string> key_file_;
  std::expected<std::string, std::string> machine_id_;
};

// "wendrilo/master.key" under $XDG_STATE_HOME, else under $HOME/.local/state:
// outside the application-data directory, so a copy of that directory does not
// carry the key with it.
std::expected<std::filesystem::path, std::string> user_key_file();

}  // namespace wendrilo::device::linux
