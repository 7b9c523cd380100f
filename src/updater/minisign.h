#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace wendrilo::updater {

// An Ed25519 verification key as a minisign key file carries it.
struct PublicKey {
  // As stored: little-endian.
  std::array<std::uint8_t, 8> key_id;
  std::array<std::uint8_t, 32> key;
};

// The key id as minisign prints it: sixteen upper-case hexadecimal digits.
std::string key_id_text(const std::array<std::uint8_t, 8>& key_id);

// Reads a key file (an untrusted-comment line, then the key line) that is
// itself base64-encoded into one text, the form the configuration keeps.
std::expected<PublicKey, std::string> parse_public_key(std::string_view encoded_file);

// Checks a signature file, base64-encoded the same way, over the data: made by
// this key, over the data itself or (the pre-hashed form) over its
// BLAKE2b-512 digest, and with its trusted comment signed too. Gives back
// that trusted comment, which only the key's holder can have written.
std::expected<std::string, std::string> verify_signature(const PublicKey& key, std::span<const std::uint8_t> data,
                                                  std::string_view encoded_signature);

}  // namespace wendrilo::updater
