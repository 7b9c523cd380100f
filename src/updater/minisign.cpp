/*
 * Verifies minisign signatures with OpenSSL's Ed25519 and BLAKE2b-512. The key file and the
 * signature file each arrive base64-encoded as a whole. Each is decoded to text and split by
 * lines_of, and its key or signature lines are base64-decoded again into fixed-layout byte
 * records. parse_public_key yields the PublicKey that verify_signature needs. verify_signature
 * then checks, in order, the key id, the signature over the data or its digest, and the global
 * signature over the trusted comment, and gives that comment's text back.
 */
#include "updater/minisign.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "common/hex.h"
#include "updater/base64.h"

namespace wendrilo::updater {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// Ed25519 signatures are 64 bytes. Both the tail of the signature record and the whole
// global-signature line must have this size.
constexpr std::size_t kSignatureSize = 64;

// The file's lines without their line ends; a last empty line is dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // For "a\r\nb\n" this gives "a" and "b". The trailing newline leaves text empty, so no empty
  // third line is pushed, while an inner blank line stays as an empty entry.
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::string> decoded_text(std::string_view encoded) {
  auto bytes = decode_base64(encoded);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool ed25519_verify(const PublicKey& key, std::span<const std::uint8_t> signature,
                    std::span<const std::uint8_t> message) {
  // The key object is rebuilt from the 32 raw bytes on each call. A null pointer from either
  // allocation makes the function answer false.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()), EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 takes no separate digest, so the digest type is null and the one-shot EVP_DigestVerify
  // checks the whole message at once.
  return pkey && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

std::optional<std::array<std::uint8_t, 64>> blake2b512(std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, 64> digest{};
  unsigned int size = 0;
  // A failure, or an output length other than 64, yields nothing, which verify_signature reports
  // as BLAKE2b-512 being unavailable.
  if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_blake2b512(), nullptr) != 1 ||
      size != digest.size()) {
    return std::nullopt;
  }
  return digest;
}

}  // namespace

std::string key_id_text(const std::array<std::uint8_t, 8>& key_id) {
  // The id is stored little-endian and printed as one number.
  const std::array<std::uint8_t, 8> reversed{key_id[7], key_id[6], key_id[5], key_id[4],
                                             key_id[3], key_id[2], key_id[1], key_id[0]};
  return common::hex_text(reversed, common::HexLetters::upper);
}

std::expected<PublicKey, std::string> parse_public_key(std::string_view encoded_file) {
  auto file = decoded_text(encoded_file);
  if (!file) return std::unexpected(std::string("the public key is not base64 text"));
  auto lines = lines_of(*file);
  // Exactly two lines are required, so extra text after the key line is refused, though a trailing
  // newline is not, since lines_of drops it.
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) {
    return std::unexpected(std::string("the public key is not a minisign key file of two lines"));
  }
  auto raw = decode_base64(lines[1]);
  // The record must be 42 bytes: the two-byte algorithm "Ed", the eight-byte key id at offset 2,
  // then the 32-byte key at offset 10, the layout the two copies below rely on.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    return std::unexpected(std::string("the public key's key line is not an Ed25519 minisign key"));
  }
  PublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

std::expected<std::string, std::string> verify_signature(const PublicKey& key, std::span<const std::uint8_t> data,
                                                  std::string_view encoded_signature) {
  auto file = decoded_text(encoded_signature);
  if (!file) return std::unexpected(std::string("the signature is not base64 text"));
  auto lines = lines_of(*file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return std::unexpected(std::string("the signature is not a minisign signature file"));
  }
  auto signature = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  // The signature record is 74 bytes: two algorithm bytes, the eight-byte key id, then the 64-byte
  // signature.
  if (!signature || signature->size() != 2 + 8 + kSignatureSize || !global || global->size() != kSignatureSize) {
    return std::unexpected(std::string("the signature file's signature lines are malformed"));
  }
  const std::string_view algorithm(reinterpret_cast<const char*>(signature->data()), 2);
  // "Ed" signs the data itself and "ED" signs its BLAKE2b-512 digest. Any other pair is refused
  // before any cryptographic work.
  if (algorithm != "Ed" && algorithm != "ED") {
    return std::unexpected(fmt::format("the signature uses an unknown algorithm \"{}\"", algorithm));
  }
  std::array<std::uint8_t, 8> key_id;
  std::copy_n(signature->begin() + 2, 8, key_id.begin());
  // The key id is compared before verifying, so a file from another key gets an error naming both
  // ids rather than a plain mismatch.
  if (key_id != key.key_id) {
    return std::unexpected(fmt::format("the update was signed by another key (key id {}, expected {})",
                                       key_id_text(key_id), key_id_text(key.key_id)));
  }
  const std::span<const std::uint8_t> signed_part(signature->data() + 10, kSignatureSize);

  // The digest is declared outside the branch because message may point into it and must stay
  // valid until ed25519_verify below.
  std::optional<std::array<std::uint8_t, 64>> digest;
  std::span<const std::uint8_t> message = data;
  if (algorithm == "ED") {
    digest = blake2b512(data);
    if (!digest) return std::unexpected(std::string("BLAKE2b-512 is not available"));
    message = *digest;
  }
  if (!ed25519_verify(key, signed_part, message)) {
    return std::unexpected(std::string("the signature does not match the update's contents"));
  }

  // The trusted comment is signed together with the signature itself.
  std::vector<std::uint8_t> comment_message(signed_part.begin(), signed_part.end());
  // The comment is taken after its prefix with its line end already stripped, so the signed bytes
  // are the 64-byte signature then the comment, with nothing between.
  const std::string_view comment = lines[2].substr(kTrusted.size());
  comment_message.insert(comment_message.end(), comment.begin(), comment.end());
  if (!ed25519_verify(key, *global, comment_message)) {
    return std::unexpected(std::string("the signature's trusted comment does not verify"));
  }
  // Reached only when both signatures verified.
  return std::string(comment);
}

}  // namespace wendrilo::updater
