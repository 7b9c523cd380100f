/*
 * Checks how a server key becomes a pin and how a pin becomes digits. The pin is a digest of the
 * key's SubjectPublicKeyInfo, which is found by walking DER headers through the certificate. The
 * digits come from the pin's first ten bytes. Keys and certificates are built in memory by the
 * tls_fixture helpers, so each pin test compares two routes to the same key.
 */
#include "lan/client/key_pin.h"

#include <algorithm>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "lan/client/pin_digits.h"
#include "tls_fixture.h"

namespace wendrilo::lan::client {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SpkiPin, IsTheDigestInLowerCasePairsJoinedByColons) {
  const Bytes abc{'a', 'b', 'c'};
  EXPECT_EQ(spki_pin(abc),
            "ba:78:16:bf:8f:01:cf:ea:41:41:40:de:5d:ae:22:23:b0:03:61:a3:96:17:7a:9c:b4:10:ff:61:f2:00:15:ad");
  // A 32-byte digest gives 32 pairs of hex digits and 31 colons, 95 characters, even for empty
  // input.
  EXPECT_EQ(spki_pin({}).size(), 95u);
}

TEST(ReadDerHeader, ShortAndLongFormsMustFit) {
  struct Case {
    Bytes bytes;
    std::optional<std::pair<std::size_t, std::size_t>> header;
  };
  // The second byte is the length. Below 0x80 it is the length itself; 0x81 and 0x82 say how many
  // length bytes follow. {0x30, 0x81, 0x01, 9} reads as a 3-byte header with 1 content byte. The
  // input is refused when the header or content runs past the bytes given, when the length byte is
  // 0x80, or when five length bytes are announced.
  const Case cases[] = {
      {{0x30}, std::nullopt},
      {{0x30, 0x00}, std::pair{2u, 0u}},
      {{0x30, 0x02, 1, 2}, std::pair{2u, 2u}},
      {{0x30, 0x03, 1, 2}, std::nullopt},
      {{0x30, 0x81, 0x01, 9}, std::pair{3u, 1u}},
      {{0x30, 0x82, 0x00, 0x01, 9}, std::pair{4u, 1u}},  // not minimal, still read
      {{0x30, 0x82, 0x01}, std::nullopt},
      {{0x30, 0x80, 0, 0}, std::nullopt},               // indefinite length
      {{0x30, 0x85, 0, 0, 0, 0, 1, 9}, std::nullopt},   // five length bytes
      {{0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto header = read_der_header(c.bytes);
    ASSERT_EQ(header.has_value(), c.header.has_value()) << ::testing::PrintToString(c.bytes);
    if (header) {
      EXPECT_EQ(header->header_length, c.header->first);
      EXPECT_EQ(header->content_length, c.header->second);
    }
  }
}

TEST(CertificatePin, IsThePinOfTheKeyWithOrWithoutTheVersionField) {
  auto key = testing::new_key();
  const std::string expected = spki_pin(testing::spki_der_of(key.get()));
  EXPECT_EQ(certificate_pin(testing::der_of(testing::self_signed(key.get()).get())), expected);
  // Without the version field the key sits at a different position, so the walk must find it
  // either way.
  EXPECT_EQ(certificate_pin(testing::der_of(testing::self_signed(key.get(), {.explicit_version = false}).get())),
            expected);
  auto rsa = testing::Key(EVP_RSA_gen(2048));
  EXPECT_EQ(certificate_pin(testing::der_of(testing::self_signed(rsa.get()).get())),
            spki_pin(testing::spki_der_of(rsa.get())));
}

TEST(CertificatePin, NoneWhenTheWalkFails) {
  auto key = testing::new_key();
  const Bytes good = testing::der_of(testing::self_signed(key.get()).get());
  Bytes indefinite = good;
  // 0x80 in the outer SEQUENCE's length makes it indefinite. The truncated copy loses its last
  // byte, so the outer length no longer fits.
  indefinite[1] = 0x80;
  Bytes truncated(good.begin(), good.end() - 1);
  // The SubjectPublicKeyInfo's SEQUENCE tag turned into something else.
  Bytes not_sequence = good;
  const Bytes spki = testing::spki_der_of(key.get());
  auto at = std::search(not_sequence.begin(), not_sequence.end(), spki.begin(), spki.end());
  ASSERT_NE(at, not_sequence.end());
  *at = 0x31;
  for (const Bytes& bytes : {indefinite, truncated, not_sequence, Bytes{}, Bytes{0x30, 0x00}}) {
    EXPECT_EQ(certificate_pin(bytes), std::nullopt) << ::testing::PrintToString(bytes);
  }
}

std::string pin_of(std::uint8_t first_ten, std::size_t pairs = 32) {
  std::string pin;
  // Ten pieces of first_ten, then 0x5a up to pairs pieces, so any difference past the tenth byte
  // must not change the digits.
  for (std::size_t i = 0; i < pairs; ++i) pin += (i ? ":" : "") + fmt::format("{:02x}", i < 10 ? first_ten : 0x5a);
  return pin;
}

TEST(PinDigits, TheFirstTenBytesModuloTenToTheTwentyFour) {
  // The first ten bytes are read as one big-endian number modulo 10^24. Ten 0xff bytes are 2^80 -
  // 1 = 1208925819614629174706175, which loses its leading 1 and gives 2089 2581 9614 6291 7470
  // 6175. Bytes ending 01 00 give 256. Upper case reads, fewer than ten pieces fail, and every
  // piece must be exactly two hex digits.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {pin_of(0x00), "0000 0000 0000 0000 0000 0000"},
      {pin_of(0xff), "2089 2581 9614 6291 7470 6175"},
      {pin_of(0xff, 10), "2089 2581 9614 6291 7470 6175"},
      {"FF:FF:FF:FF:FF:FF:FF:FF:FF:FF", "2089 2581 9614 6291 7470 6175"},
      {"00:00:00:00:00:00:00:00:01:00", "0000 0000 0000 0000 0000 0256"},
      {pin_of(0xff, 9), std::nullopt},
      {pin_of(0xff) + ":", std::nullopt},           // an empty piece
      {"ff::" + pin_of(0xff), std::nullopt},
      {"fff:" + pin_of(0xff), std::nullopt},
      {pin_of(0xff) + ":zz", std::nullopt},         // pieces past the tenth must read too
      {"", std::nullopt},
  };
  for (const auto& [pin, digits] : cases) EXPECT_EQ(pin_digits(pin), digits) << pin;
}

}  // namespace
}  // namespace wendrilo::lan::client
