#include "lan/client/key_pin.h"

#include "common/hex.h"
#include "device/digest.h"

namespace wendrilo::lan::client {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The element at the start of the bytes, header and content.
std::optional<Bytes> element(Bytes bytes) {
  auto header = read_der_header(bytes);
  if (!header) return std::nullopt;
  return bytes.first(header->header_length + header->content_length);
}

// The content of the element at the start of the bytes.
std::optional<Bytes> content(Bytes bytes) {
  auto header = read_der_header(bytes);
  if (!header) return std::nullopt;
  return bytes.subspan(header->header_length, header->content_length);
}

// The SubjectPublicKeyInfo inside a certificate: the seventh field of the
// to-be-signed part, or the sixth when the version is left out.
std::optional<Bytes> find_spki(Bytes certificate) {
  auto outer = content(certificate);
  if (!outer) return std::nullopt;
  auto tbs = content(*outer);
  if (!tbs) return std::nullopt;
  Bytes rest = *tbs;
  constexpr std::uint8_t kExplicitVersion = 0xA0;
  constexpr int kFieldsBeforeKey = 5;  // serial, signature algorithm, issuer, validity, subject
  for (int i = rest.empty() || rest[0] != kExplicitVersion ? 1 : 0; i <= kFieldsBeforeKey; ++i) {
    auto skipped = element(rest);
    if (!skipped) return std::nullopt;
    rest = rest.subspan(skipped->size());
  }
  constexpr std::uint8_t kSequence = 0x30;
  if (rest.empty() || rest[0] != kSequence) return std::nullopt;
  return element(rest);
}

}  // namespace

std::string spki_pin(Bytes spki_der) {
  return common::hex_text(device::sha256({spki_der}), common::HexLetters::lower, ":");
}

std::optional<DerHeader> read_der_header(Bytes bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const std::uint8_t first = bytes[1];
  DerHeader header{2, first};
  if (first >= 0x80) {
    const std::size_t count = first & 0x7F;
    if (count == 0 || count > 4 || bytes.size() < 2 + count) return std::nullopt;
    std::size_t length = 0;
    for (std::size_t i = 0; i < count; ++i) length = (length << 8) | bytes[2 + i];
    header = {2 + count, length};
  }
  // Compared by subtraction, so a huge length cannot wrap around.
  if (header.content_length > bytes.size() - header.header_length) return std::nullopt;
  return header;
}

std::optional<std::string> certificate_pin(Bytes certificate_der) {
  auto spki = find_spki(certificate_der);
  if (!spki) return std::nullopt;
  return spki_pin(*spki);
}

}  // namespace wendrilo::lan::client
