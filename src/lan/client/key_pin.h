#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wendrilo::lan::client {

// A hub's identity as the tills know it: SHA-256 of its DER SubjectPublicKeyInfo
// as 32 lower-case hexadecimal pairs joined by ":" (95 characters). It covers
// only the key, so a re-issued certificate for the same key keeps its pin.
std::string spki_pin(std::span<const std::uint8_t> spki_der);

struct DerHeader {
  std::size_t header_length;
  std::size_t content_length;
};

// The tag-and-length header at the start of the bytes (single-byte tags, length
// in at most four bytes). Fails unless the whole element fits in the bytes.
std::optional<DerHeader> read_der_header(std::span<const std::uint8_t> bytes);

// The pin of the key inside a certificate, found by walking its DER in place;
// none when the walk fails.
std::optional<std::string> certificate_pin(std::span<const std::uint8_t> certificate_der);

}  // namespace wendrilo::lan::client
