// The hub's TLS contexts, each worker's its own: a session one of them started
// must resume on another, as a browser's next connection may reach either.
#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <memory>

#include "../device/scratch.h"
#include "lan/hub/prepare_certificate.h"
#include "lan/hub/tls_server.h"

namespace wendrilo::lan::hub {
namespace {

using device::testing::ScopedEnv;
using device::testing::ScratchDir;

using Session = std::unique_ptr<SSL_SESSION, decltype(&SSL_SESSION_free)>;

struct Connected {
  bool resumed = false;
  Session session{nullptr, SSL_SESSION_free};
};

// One connection in memory, from hello to the server's first answer, which
// carries the session's ticket as the hub sends it.
Connected connect(boost::asio::ssl::context& server_side, SSL_SESSION* resume) {
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> client_side(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  SSL_CTX_set_min_proto_version(client_side.get(), TLS1_3_VERSION);
  std::unique_ptr<SSL, decltype(&SSL_free)> client(SSL_new(client_side.get()), SSL_free);
  std::unique_ptr<SSL, decltype(&SSL_free)> server(SSL_new(server_side.native_handle()), SSL_free);
  BIO* client_end = nullptr;
  BIO* server_end = nullptr;
  BIO_new_bio_pair(&client_end, 0, &server_end, 0);
  SSL_set_bio(client.get(), client_end, client_end);
  SSL_set_bio(server.get(), server_end, server_end);
  if (resume) SSL_set_session(client.get(), resume);
  SSL_set_connect_state(client.get());
  SSL_set_accept_state(server.get());
  Connected connected;
  bool client_done = false, server_done = false;
  for (int step = 0; step < 10 && !(client_done && server_done); ++step) {
    client_done = client_done || SSL_do_handshake(client.get()) == 1;
    server_done = server_done || SSL_do_handshake(server.get()) == 1;
  }
  EXPECT_TRUE(client_done && server_done);
  EXPECT_EQ(SSL_new_session_ticket(server.get()), 1);
  EXPECT_EQ(SSL_write(server.get(), "!", 1), 1);
  char answer = 0;
  EXPECT_EQ(SSL_read(client.get(), &answer, 1), 1);
  connected.resumed = SSL_session_reused(client.get()) == 1;
  connected.session.reset(SSL_get1_session(client.get()));
  // Closed cleanly: OpenSSL takes a session whose connection just ends as bad.
  SSL_shutdown(client.get());
  return connected;
}

class HubTlsServer : public ::testing::Test {
 protected:
  HubTlsServer() {
    env_.set("COMPUTERNAME", "TILL1");
    material_ = prepare_certificate(dir_ / "lan-hub.sqlite3", [] {
      return std::expected<std::vector<AdapterAddress>, std::string>(
          std::vector<AdapterAddress>{{"lo", AdapterAddress::Family::ipv4, "127.0.0.1"}});
    });
  }

  std::shared_ptr<boost::asio::ssl::context> context(const TicketKeys& keys) {
    EXPECT_TRUE(material_.has_value());
    if (!material_) return nullptr;
    auto made = server_tls(*material_, keys);
    EXPECT_TRUE(made.has_value());
    return made ? *made : nullptr;
  }

  ScopedEnv env_;
  ScratchDir dir_;
  std::expected<CertificateMaterial, HubCertError> material_;
};

TEST_F(HubTlsServer, ASessionResumesOnEveryContextThatSharesItsTicketKeys) {
  const auto keys = new_ticket_keys();
  ASSERT_TRUE(keys.has_value());
  auto first = context(*keys);
  auto second = context(*keys);
  const auto other_keys = new_ticket_keys();
  ASSERT_TRUE(other_keys.has_value());
  auto stranger = context(*other_keys);
  ASSERT_TRUE(first && second && stranger);

  auto opened = connect(*first, nullptr);
  ASSERT_FALSE(opened.resumed);
  ASSERT_NE(opened.session, nullptr);
  EXPECT_TRUE(connect(*second, opened.session.get()).resumed);
  EXPECT_TRUE(connect(*first, opened.session.get()).resumed);
  // A context with keys of its own cannot open the ticket: a full handshake.
  auto refused = connect(*stranger, opened.session.get());
  EXPECT_FALSE(refused.resumed);
  EXPECT_NE(refused.session, nullptr);
}

TEST_F(HubTlsServer, AnEmptyChainIsALoadError) {
  const auto keys = new_ticket_keys();
  ASSERT_TRUE(keys.has_value());
  const auto made = server_tls(CertificateMaterial{}, *keys);
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error().kind, HubCertError::Kind::load);
}

}  // namespace
}  // namespace wendrilo::lan::hub
