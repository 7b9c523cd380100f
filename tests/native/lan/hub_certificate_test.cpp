#include <gtest/gtest.h>

#include <sys/stat.h>

#include "../device/scratch.h"
#include "device/digest.h"
#include "lan/hub/base64.h"
#include "lan/hub/prepare_certificate.h"

namespace wendrilo::lan::hub {
namespace {

using device::testing::read_bytes;
using device::testing::run_tool;
using device::testing::ScopedEnv;
using device::testing::ScratchDir;
using Family = AdapterAddress::Family;
namespace fs = std::filesystem;

AddressLister adapters(std::vector<AdapterAddress> listed) {
  return [listed] { return std::expected<std::vector<AdapterAddress>, std::string>(listed); };
}

std::string text_of(const fs::path& path) {
  const auto bytes = read_bytes(path);
  return {bytes.begin(), bytes.end()};
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

class HubCertificate : public ::testing::Test {
 protected:
  HubCertificate() { env_.set("COMPUTERNAME", "TILL1"); }
  std::expected<CertificateMaterial, HubCertError> prepare(const std::string& address = "192.168.1.20") {
    return prepare_certificate(dir_ / "lan-hub.sqlite3", adapters({{"eth0", Family::ipv4, address},
                                                                   {"lo", Family::ipv4, "127.0.0.1"},
                                                                   {"lo", Family::ipv6, "::1"},
                                                                   {"eth0", Family::ipv6, "fe80::1"}}));
  }
  fs::path key() const { return dir_ / "lan-hub-key.pem"; }
  fs::path cert() const { return dir_ / "lan-hub-cert.pem"; }

  ScopedEnv env_;
  ScratchDir dir_;
};

TEST_F(HubCertificate, FirstLaunchWritesKeyAndCertificateThatOpensslReads) {
  auto material = prepare();
  ASSERT_TRUE(material.has_value()) << material.error().text();
  const std::string file = text_of(cert());
  EXPECT_EQ(first_line(file), "# wendrilo-san: 127.0.0.1,192.168.1.20,::1,TILL1,TILL1.local,fe80::1,localhost");
  EXPECT_EQ(material->names, (std::vector<std::string>{"127.0.0.1", "192.168.1.20", "::1", "TILL1", "TILL1.local",
                                                       "fe80::1", "localhost"}));

  // The pin on line 2 is the SHA-256 of the certificate's key as openssl sees it.
  const std::string digest = run_tool(fmt::format(
      "openssl x509 -in {} -pubkey -noout | openssl pkey -pubin -outform DER | openssl dgst -sha256 -r",
      cert().string()));
  std::string pin;
  for (std::size_t i = 0; i + 1 < digest.find(' '); i += 2) pin += (pin.empty() ? "" : ":") + digest.substr(i, 2);
  ASSERT_EQ(pin.size(), 95u) << digest;
  const std::string second = file.substr(file.find('\n') + 1);
  EXPECT_EQ(first_line(second), "# wendrilo-spki: " + pin);
  EXPECT_EQ(material->pin, pin);

  const std::string shown = run_tool(fmt::format(
      "openssl x509 -in {} -noout -subject -startdate -enddate -ext subjectAltName -nameopt RFC2253", cert().string()));
  EXPECT_NE(shown.find("subject=O=Wendrilo,CN=Wendrilo LAN hub"), std::string::npos) << shown;  // RFC 2253 reverses
  EXPECT_NE(shown.find("notBefore=Jan  1 00:00:00 2020 GMT"), std::string::npos) << shown;
  EXPECT_NE(shown.find("notAfter=Jan  1 00:00:00 2045 GMT"), std::string::npos) << shown;
  EXPECT_NE(shown.find("IP Address:127.0.0.1, IP Address:192.168.1.20, IP Address:0:0:0:0:0:0:0:1, DNS:TILL1, "
                       "DNS:TILL1.local, IP Address:FE80:0:0:0:0:0:0:1, DNS:localhost"),
            std::string::npos)
      << shown;
  const std::string ordered = run_tool(fmt::format("openssl x509 -in {} -noout -subject -nameopt oneline", cert().string()));
  EXPECT_NE(ordered.find("CN = Wendrilo LAN hub, O = Wendrilo"), std::string::npos) << ordered;

  // The key: 138 bytes of PKCS#8 DER in CR LF lines, readable by the owner only.
  const std::string key_text = text_of(key());
  EXPECT_TRUE(key_text.starts_with("-----BEGIN PRIVATE KEY-----\r\n")) << key_text;
  EXPECT_TRUE(key_text.ends_with("-----END PRIVATE KEY-----\r\n"));
  EXPECT_EQ(key_text.find("\n", 0) , key_text.find("\r\n") + 1);
  EXPECT_EQ(material->key_pkcs8.size(), 138u);
  EXPECT_EQ(run_tool(fmt::format("grep -v -- ----- {} | tr -d '\\r' | openssl base64 -d | wc -c", key().string())), "138\n");
  EXPECT_NE(run_tool(fmt::format("openssl pkey -in {} -noout -text", key().string())).find("prime256v1"),
            std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(key().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists(dir_ / "lan-hub-key.pem.tmp"));
  ASSERT_EQ(material->chain.size(), 1u);
}

TEST_F(HubCertificate, SecondLaunchKeepsTheFileAndAChangedAddressRemakesItForTheSameKey) {
  auto first = prepare();
  ASSERT_TRUE(first.has_value());
  const auto bytes = read_bytes(cert());
  struct stat before {};
  ::stat(cert().c_str(), &before);

  auto second = prepare();
  ASSERT_TRUE(second.has_value()) << second.error().text();
  struct stat after {};
  ::stat(cert().c_str(), &after);
  EXPECT_EQ(read_bytes(cert()), bytes);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(second->chain, first->chain);

  auto moved = prepare("192.168.1.21");
  ASSERT_TRUE(moved.has_value());
  EXPECT_NE(read_bytes(cert()), bytes);
  EXPECT_EQ(moved->pin, first->pin);
  EXPECT_NE(text_of(cert()).find("192.168.1.21"), std::string::npos);
}

TEST_F(HubCertificate, HandEditedCommentRemakesTheCertificate) {
  ASSERT_TRUE(prepare().has_value());
  std::string file = text_of(cert());
  file.replace(0, first_line(file).size(), "# wendrilo-san: 127.0.0.1");
  device::testing::write_bytes(cert(), device::bytes_of(file));
  ASSERT_TRUE(prepare().has_value());
  EXPECT_EQ(first_line(text_of(cert())),
            "# wendrilo-san: 127.0.0.1,192.168.1.20,::1,TILL1,TILL1.local,fe80::1,localhost");
}

TEST_F(HubCertificate, DamagedKeyStopsWithACreateErrorAndIsLeftAlone) {
  ASSERT_TRUE(prepare().has_value());
  std::string damaged = text_of(key());
  damaged[40] = '*';
  device::testing::write_bytes(key(), device::bytes_of(damaged));
  auto material = prepare();
  ASSERT_FALSE(material.has_value());
  EXPECT_EQ(material.error().kind, HubCertError::Kind::create);
  EXPECT_TRUE(material.error().text().starts_with("the hub could not create its certificate: ")) << material.error().text();
  EXPECT_EQ(text_of(key()), damaged);
}

TEST_F(HubCertificate, StoredCertificateBodyFailuresAreLoadErrors) {
  ASSERT_TRUE(prepare().has_value());
  const std::string file = text_of(cert());
  const auto begin = file.find("-----BEGIN");
  struct Case {
    std::string body;
    std::string cause;
  };
  const Case cases[] = {
      {file.substr(0, begin), "no certificate in the stored PEM"},
      {file.substr(0, begin) + "-----BEGIN CERTIFICATE-----\r\nMIIB!x\r\n-----END CERTIFICATE-----\r\n",
       "illegal base64 byte 0x21"},
  };
  for (const auto& c : cases) {
    device::testing::write_bytes(cert(), device::bytes_of(c.body));
    auto material = prepare();
    ASSERT_FALSE(material.has_value());
    EXPECT_EQ(material.error().kind, HubCertError::Kind::load);
    EXPECT_EQ(material.error().cause, c.cause);
    EXPECT_EQ(material.error().text(), "the hub's certificate could not be loaded into the TLS server: " + c.cause);
  }
}

TEST_F(HubCertificate, UnreadableFilesAreReadErrorsNamingThem) {
  device::testing::write_bytes(key(), device::bytes_of("\xff\xfe not text"));
  auto material = prepare();
  ASSERT_FALSE(material.has_value());
  EXPECT_EQ(material.error().kind, HubCertError::Kind::read);
  EXPECT_EQ(material.error().text(),
            "the hub could not read its certificate material at " + key().string() + ": the file is not UTF-8 text");
  device::testing::write_bytes(key(), std::vector<std::uint8_t>(2 << 20, 'A'));
  material = prepare();
  ASSERT_FALSE(material.has_value());
  EXPECT_EQ(material.error().text(), "the hub could not read its certificate material at " + key().string() +
                                         ": the file is larger than 1048576 bytes");
  fs::remove(key());
  fs::create_directory(cert());  // a directory where the certificate belongs
  material = prepare();
  ASSERT_FALSE(material.has_value());
  EXPECT_EQ(material.error().kind, HubCertError::Kind::read);
  EXPECT_EQ(material.error().path, cert());
}

TEST(HubAltNames, AddressesBecomeIpNamesAsciiStaysAndTheRestIsReplaced) {
  const auto names = subject_alt_names({"10.0.0.7", "fe80::1", "TILL1.local", "متجر", "1.2.3"});
  using Kind = AltName::Kind;
  const std::pair<Kind, std::string> expected[] = {
      {Kind::ip, "10.0.0.7"}, {Kind::ip, "fe80::1"}, {Kind::dns, "TILL1.local"}, {Kind::dns, "wendrilo-hub"},
      {Kind::dns, "1.2.3"}};
  ASSERT_EQ(names.size(), std::size(expected));
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i].kind, expected[i].first) << i;
    EXPECT_EQ(names[i].value, expected[i].second) << i;
  }
}

TEST(HubStoredBase64, SkipsSpaceAndPaddingAndNamesTheFirstIllegalByte) {
  struct Case {
    std::string text;
    std::string expected;  // the decoded text, or the error
  };
  const Case cases[] = {
      {"aGVs\tbG8=\r\n", "hello"}, {"aGVsbG8", "hello"}, {"aGVsbG8===", "hello"}, {"aGV!sbG8", "illegal base64 byte 0x21"},
      {"aGVs-bG8", "illegal base64 byte 0x2d"}, {"\x80", "illegal base64 byte 0x80"}, {"aGVsbG8\v", "illegal base64 byte 0xb"},
  };
  for (const auto& c : cases) {
    auto decoded = decode_stored_base64(c.text);
    EXPECT_EQ(decoded ? std::string(decoded->begin(), decoded->end()) : decoded.error(), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace wendrilo::lan::hub
