/*
 * Checks the client context that pinned_client_config builds against a one-connection local TLS
 * server. The handshake succeeds when no pin is expected or when the server key's pin equals the
 * expected text, whatever the certificate's dates, name or version. Each config carries a seen
 * record of the fingerprint presented and whether it mismatched, and the tests read that record
 * after connect_to returns. Further cases fix the TLS 1.2 floor, the single http/1.1 ALPN offer
 * and the absence of a client certificate.
 */
#include "lan/client/client_config.h"

#include <gtest/gtest.h>

#include "lan/client/key_pin.h"
#include "tls_fixture.h"

namespace wendrilo::lan::client {
namespace {

using testing::connect_to;
using testing::pin_of;
using testing::self_signed;
using testing::TlsServer;

// Upper-cases byte by byte through unsigned char, so bytes above 127 never reach std::toupper as
// negative values; the last case uses it to show that the pin comparison is case-sensitive.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(PinnedTls, AcceptsByKeyPinAlone) {
  auto key = testing::new_key();
  auto other = testing::new_key("P-384");
  struct Case {
    const char* name;
    testing::CertShape shape;
    std::optional<std::string> expected;
    bool accepted;
  };
  const Case cases[] = {
      {"first use", {}, std::nullopt, true},
      {"pinned", {}, pin_of(key.get()), true},
      {"expired but pinned", {.expired = true}, pin_of(key.get()), true},
      {"another name but pinned", {.name = "elsewhere.example"}, pin_of(key.get()), true},
      {"version 1 but pinned", {.explicit_version = false}, pin_of(key.get()), true},
      {"another key", {}, pin_of(other.get()), false},
      {"pin in upper case", {}, upper(pin_of(key.get())), false},
  };
  for (const auto& c : cases) {
    auto cert = self_signed(key.get(), c.shape);
    TlsServer server(cert.get(), key.get());
    auto config = pinned_client_config(c.expected);
    auto result = connect_to(config.ctx.get(), server.port());
    EXPECT_EQ(result.connected, c.accepted) << c.name << ": " << result.errors;
    // The fingerprint is recorded in every case, refused ones included, and it is always the
    // server key's pin because every case serves the same key.
    EXPECT_EQ(config.seen->fingerprint(), pin_of(key.get())) << c.name;
    EXPECT_EQ(config.seen->mismatch(), !c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_NE(result.errors.find(kNotPinnedKey), std::string::npos) << c.name << ": " << result.errors;
    }
    // Joins the server thread so each case's connection has fully ended before the next server
    // starts.
    server.view();
  }
}

TEST(PinnedTls, ARefusedConfigurationStaysWithItsOwnAttempt) {
  auto key = testing::new_key();
  auto cert = self_signed(key.get());
  // An expected pin that the served key does not have, so this attempt is refused.
  auto refused = pinned_client_config("00");
  auto fresh = pinned_client_config(std::nullopt);
  {
    TlsServer server(cert.get(), key.get());
    EXPECT_FALSE(connect_to(refused.ctx.get(), server.port()).connected);
  }
  TlsServer server(cert.get(), key.get());
  EXPECT_TRUE(connect_to(fresh.ctx.get(), server.port()).connected);
  // The mismatch stays on the refused config's own seen record and does not spill into the fresh
  // config used afterwards.
  EXPECT_TRUE(refused.seen->mismatch());
  EXPECT_FALSE(fresh.seen->mismatch());
}

TEST(PinnedTls, OffersOnlyHttp11AndNoClientCertificate) {
  for (auto* curve : {"P-256", "P-384"}) {
    auto key = testing::new_key(curve);
    auto cert = self_signed(key.get());
    TlsServer server(cert.get(), key.get());
    auto config = pinned_client_config(pin_of(key.get()));
    auto result = connect_to(config.ctx.get(), server.port());
    ASSERT_TRUE(result.connected) << result.errors;
    EXPECT_EQ(result.version, TLS1_3_VERSION);
    EXPECT_EQ(result.alpn, "http/1.1");
    const auto& seen_by_server = server.view();
    EXPECT_EQ(seen_by_server.alpn_offered, std::vector<std::string>{"http/1.1"});
    // The server requests a client certificate with SSL_VERIFY_PEER, so false here means the
    // client sent none.
    EXPECT_FALSE(seen_by_server.client_sent_certificate);
  }
}

TEST(PinnedTls, TalksTls12ButNothingOlder) {
  auto key = testing::new_key();
  auto cert = self_signed(key.get());
  {
    TlsServer server(cert.get(), key.get(), TLS1_2_VERSION);
    auto config = pinned_client_config(pin_of(key.get()));
    auto result = connect_to(config.ctx.get(), server.port());
    ASSERT_TRUE(result.connected) << result.errors;
    EXPECT_EQ(result.version, TLS1_2_VERSION);
  }
  TlsServer server(cert.get(), key.get(), TLS1_1_VERSION);
  auto config = pinned_client_config(pin_of(key.get()));
  // The pin matches, so the refusal of the TLS 1.1 server comes from the protocol floor alone.
  EXPECT_FALSE(connect_to(config.ctx.get(), server.port()).connected);
  // Refused before any certificate was examined.
  EXPECT_EQ(config.seen->fingerprint(), std::nullopt);
  EXPECT_FALSE(config.seen->mismatch());
}

}  // namespace
}  // namespace wendrilo::lan::client
