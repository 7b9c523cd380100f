#include <gtest/gtest.h>

#include <functional>

#include "common/hex.h"
#include "device/digest.h"
#include "hub_state_fixture.h"
#include "lan/hub/relay_statements.h"
#include "lan/hub/authenticate.h"
#include "lan/hub/base64.h"
#include "lan/hub/credentials.h"
#include "lan/hub/token_proving.h"

namespace wendrilo::lan::hub {
namespace {

using device::testing::read_bytes;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

constexpr std::string_view kDevice = "01HZX3ABCDEFGHJKMNPQRSTVWX";
constexpr std::string_view kOther = "01HZX3ABCDEFGHJKMNPQRSTVWY";

// A token in the cloud's three-part form with these claims.
std::string token_with(const common::json& claims) {
  return "eyJhbGciOiJub25lIn0." + encode_base64url(device::bytes_of(common::dump_json(claims))) + ".c2ln";
}

TEST(HubRequestCredentials, BearerTokenOnlyAfterOneSpaceAndTheScheme) {
  struct Case {
    std::string authorization;
    std::optional<std::string> token;
  };
  const Case cases[] = {
      {"Bearer abc", "abc"},          {"bearer x", "x"},     {"BEARER x", "x"},      {"  Bearer   abc  ", "abc"},
      {"Bearer\tx", std::nullopt},    {"Basic x", std::nullopt}, {"Bearer   ", std::nullopt}, {"Bearer", std::nullopt},
      {"Bearerx y", std::nullopt},    {"Bearer a b", "a b"}, {"Bearer \x80x", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(request_credentials({{"Authorization", c.authorization}}).token, c.token) << c.authorization;
  }
  // Only the first of two headers counts, whatever the letter case of its name.
  EXPECT_EQ(request_credentials({{"AUTHORIZATION", "Basic a"}, {"authorization", "Bearer b"}}).token, std::nullopt);
}

TEST(HubRequestCredentials, HeadersReadAsTheTillSentThem) {
  auto credentials = request_credentials({{"x-device-id", std::string(" ") + std::string(kDevice) + " "},
                                          {"x-wendrilo-pairing", "  secret  "},
                                          {"Content-Type", " application/json"}});
  EXPECT_EQ(credentials.device, std::string(kDevice));
  EXPECT_EQ(credentials.header_device, std::string(kDevice));
  EXPECT_EQ(credentials.credential, "secret");
  EXPECT_EQ(credentials.content_type, " application/json");

  credentials = request_credentials({{"X-Wendrilo-Pairing", "   "}, {"x-device-id", "01hzx3abcdefghjkmnpqrstvwx"}});
  EXPECT_EQ(credentials.credential, std::nullopt);
  EXPECT_EQ(credentials.header_device, std::nullopt);
  EXPECT_EQ(request_credentials({{"X-Wendrilo-Pairing", "se\x80" "cret"}}).credential, std::nullopt);
  EXPECT_EQ(request_credentials({{"X-Wendrilo-Pairing", "a\tb"}}).credential, "a\tb");
}

TEST(HubTokenClaims, ReadOnlyFromTheSecondOfThreeOrMoreParts) {
  const std::string claims = encode_base64url(device::bytes_of(R"({"ten":"T1"})"));
  struct Case {
    std::string token;
    bool has_claims;
  };
  const Case cases[] = {
      {"h." + claims + ".s", true},
      {"h." + claims + ".s.more", true},
      {"h." + claims + "==.s", true},  // reading stops at "="
      {"h." + claims, false},          // two parts
      {"h." + claims.substr(0, 4) + "+" + claims.substr(4) + ".s", false},
      {"h." + encode_base64url(device::bytes_of("not json")) + ".s", false},
      {"h..s", false},
  };
  for (const auto& c : cases) EXPECT_EQ(token_claims(c.token).has_value(), c.has_claims) << c.token;
  EXPECT_EQ((*token_claims("h." + claims + ".s"))["ten"], "T1");
}

TEST(HubTokenClaims, DeviceClaimCountsOnlyAsAValidDeviceId) {
  const std::string header(kOther);
  struct Case {
    common::json dev;
    std::string expected;
  };
  const Case cases[] = {
      {kDevice, std::string(kDevice)},
      {std::string(kDevice.substr(0, 25)), header},
      {std::string(kDevice) + "0", header},
      {"01hzx3abcdefghjkmnpqrstvwx", header},
      {" " + std::string(kDevice), header},  // a claim is not trimmed
      {42, header},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(device_id_of(token_with({{"dev", c.dev}}), header), c.expected) << c.dev;
  }
  EXPECT_EQ(device_id_of(std::nullopt, "01HZX3ABCDEFGHJKMNPQRSTVWI"), std::nullopt);  // no I in the alphabet
}

class HubAuthentication : public testing::HubStateTest {
 protected:
  void pair(std::string_view device, const std::string& credential) {
    std::lock_guard held(state_->pairings.lock);
    state_->pairings.value.records.push_back(
        Record{std::string(device), common::hex_text(device::sha256({device::bytes_of(credential)}), common::HexLetters::lower), 1});
  }
  std::expected<std::string, const HubRefusal*> authenticate(const Headers& headers) {
    return authenticate_device(*state_, request_credentials(headers));
  }
};

TEST_F(HubAuthentication, EachConditionGivesItsRefusal) {
  const std::string proven = token_with({{"ten", "T1"}});
  const std::string unproven = token_with({{"ten", "T2"}, {"x", 1}});
  const std::string with_dev = token_with({{"ten", "T1"}, {"dev", kDevice}});
  prove_token(*state_, proven);
  prove_token(*state_, with_dev);
  pair(kDevice, "good");
  const std::string bearer = "Bearer " + proven;
  using Result = std::expected<std::string, const HubRefusal*>;
  struct Case {
    Headers headers;
    Result expected;
  };
  const Case cases[] = {
      {{{"X-Wendrilo-Pairing", "good"}}, std::unexpected(&kTokenUnproven)},
      {{{"authorization", "Bearer " + unproven}, {"X-Wendrilo-Pairing", "good"}}, std::unexpected(&kTokenUnproven)},
      {{{"authorization", "Bearer " + with_dev}}, std::string(kDevice)},
      {{{"authorization", "Bearer " + with_dev}, {"x-device-id", std::string(kOther)}}, std::string(kDevice)},
      {{{"authorization", bearer}, {"x-device-id", std::string(kOther)}}, std::unexpected(&kDeviceUnpaired)},
      {{{"authorization", bearer}}, std::unexpected(&kRequiresIdentity)},
      {{{"authorization", bearer}, {"x-device-id", "not-a-device"}}, std::unexpected(&kRequiresIdentity)},
      {{{"authorization", bearer}, {"X-Wendrilo-Pairing", "bad"}}, std::unexpected(&kPairingUnknown)},
      {{{"authorization", bearer}, {"X-Wendrilo-Pairing", "good"}}, std::string(kDevice)},
      {{{"authorization", bearer}, {"X-Wendrilo-Pairing", "good"}, {"x-device-id", std::string(kDevice)}},
       std::string(kDevice)},
      {{{"authorization", bearer}, {"X-Wendrilo-Pairing", "good"}, {"x-device-id", "nonsense"}}, std::string(kDevice)},
      {{{"authorization", bearer}, {"X-Wendrilo-Pairing", "good"}, {"x-device-id", std::string(kOther)}},
       std::unexpected(&kDeviceMismatch)},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto got = authenticate(cases[i].headers);
    EXPECT_EQ(got, cases[i].expected) << "case " << i << ": "
                                      << (got ? *got : std::string(got.error()->code));
  }
}

TEST_F(HubAuthentication, StoredHashesAreReadStrictlyAndTheEarlierRecordWins) {
  const std::string proven = token_with({{"ten", "T1"}});
  prove_token(*state_, proven);
  const std::string hash = common::hex_text(device::sha256({device::bytes_of("shared")}), common::HexLetters::lower);
  std::string upper = hash;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  {
    std::lock_guard held(state_->pairings.lock);
    auto& records = state_->pairings.value.records;
    records.push_back(Record{"SHORT", hash.substr(0, 63), 1});
    records.push_back(Record{"LONG", hash + "0", 1});
    records.push_back(Record{"NOTHEX", hash.substr(0, 62) + "zz", 1});
    records.push_back(Record{std::string(kOther), upper, 1});
    records.push_back(Record{std::string(kDevice), hash, 2});
  }
  EXPECT_EQ(authenticate({{"authorization", "Bearer " + proven}, {"X-Wendrilo-Pairing", "shared"}}),
            std::string(kOther));
}

TEST_F(HubAuthentication, ProvingNeedsATenantClaimAndFillsTheLatestMaps) {
  const std::string no_tenant = token_with({{"dev", kDevice}});
  const std::string empty_tenant = token_with({{"ten", ""}});
  const std::string not_object = "h." + encode_base64url(device::bytes_of("[1]")) + ".s";
  for (const auto& token : {no_tenant, empty_tenant, not_object}) {
    prove_token(*state_, token);
    EXPECT_EQ(tenant_of_request(*state_, request_credentials({{"authorization", "Bearer " + token}})), std::nullopt);
  }
  EXPECT_TRUE(state_->tokens.value.proven.empty());

  const std::string tenant_only = token_with({{"ten", "T1"}, {"dev", "short"}});
  const std::string with_device = token_with({{"ten", "T1"}, {"dev", kDevice}});
  prove_token(*state_, tenant_only);
  EXPECT_EQ(state_->tokens.value.latest_by_tenant.at("T1"), tenant_only);
  EXPECT_TRUE(state_->tokens.value.latest_by_device.empty());
  prove_token(*state_, with_device);
  EXPECT_EQ(state_->tokens.value.latest_by_tenant.at("T1"), with_device);
  EXPECT_EQ(state_->tokens.value.latest_by_device.at({"T1", std::string(kDevice)}), with_device);
  // A request with the older token makes it the tenant's latest again.
  EXPECT_EQ(tenant_of_request(*state_, request_credentials({{"authorization", "Bearer " + tenant_only}})), "T1");
  EXPECT_EQ(state_->tokens.value.latest_by_tenant.at("T1"), tenant_only);
}

TEST_F(HubAuthentication, ForgettingAnOlderTokenKeepsTheNewer) {
  const std::string older = token_with({{"ten", "T1"}, {"dev", kDevice}, {"n", 1}});
  const std::string newer = token_with({{"ten", "T1"}, {"n", 2}});
  prove_token(*state_, older);
  prove_token(*state_, newer);
  EXPECT_EQ(forget_token(*state_, older), token_fingerprint(older));
  EXPECT_EQ(forget_token(*state_, older), std::nullopt);
  const auto& store = state_->tokens.value;
  EXPECT_EQ(store.latest_by_tenant.at("T1"), newer);
  EXPECT_TRUE(store.latest_by_device.empty());
  EXPECT_FALSE(store.proven.contains(token_fingerprint(older)));
  restart();
  EXPECT_EQ(tenant_of_request(*state_, request_credentials({{"authorization", "Bearer " + older}})), std::nullopt);
  EXPECT_EQ(tenant_of_request(*state_, request_credentials({{"authorization", "Bearer " + newer}})), "T1");
}

TEST_F(HubAuthentication, AfterAStartFingerprintsAreKnownButNoRawToken) {
  const std::string token = token_with({{"ten", "T1"}, {"dev", kDevice}});
  prove_token(*state_, token);
  restart();
  EXPECT_TRUE(state_->tokens.value.latest_by_tenant.empty());
  EXPECT_TRUE(state_->tokens.value.latest_by_device.empty());
  EXPECT_EQ(state_->tokens.value.proven.at(token_fingerprint(token)), "T1");
  for (const char* file : {"lan-hub.sqlite3", "lan-hub.sqlite3-wal"}) {
    const auto bytes = read_bytes(dir_ / file);
    const std::string_view stored(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(stored.find(token), std::string_view::npos) << file;
    EXPECT_EQ(stored.find(token.substr(20, 30)), std::string_view::npos) << file;
  }
  EXPECT_EQ(tenant_of_request(*state_, request_credentials({{"authorization", "Bearer " + token}})), "T1");
  EXPECT_EQ(state_->tokens.value.latest_by_device.at({"T1", std::string(kDevice)}), token);
}

// Relaying rewrites nothing for a token whose row is fresh; a token dropped
// in between, or one the hub only knows from its file, gets its row again.
TEST_F(HubAuthentication, ProvingAKnownTokenAgainLeavesItsRowUntilForgottenOrRestarted) {
  const std::string token = token_with({{"ten", "T1"}});
  const std::string fingerprint = token_fingerprint(token);
  constexpr std::string_view kOld = "2000-01-01 00:00:00";
  auto proven_at = [&] {
    std::string at = "<none>";
    std::lock_guard held(state_->buffer.lock);
    const RelayValue values[] = {fingerprint};
    (void)run_statement(state_->buffer.value, "SELECT proven_at FROM relay_proven_tokens WHERE token_sha256 = ?1",
                        values, Caching::fresh, [&](sqlite3_stmt* row) -> std::expected<void, std::string> {
                          at = text_column(row, 0).value_or("<unreadable>");
                          return {};
                        });
    return at;
  };
  auto age_row = [&] {
    std::lock_guard held(state_->buffer.lock);
    const RelayValue values[] = {std::string(kOld)};
    ASSERT_TRUE(run_statement(state_->buffer.value, "UPDATE relay_proven_tokens SET proven_at = ?1", values,
                              Caching::fresh));
  };
  struct Case {
    const char* name;
    std::function<void()> between;
    bool written_again;
  };
  const Case cases[] = {
      {"proven again at once", [] {}, false},
      {"forgotten in between", [&] { forget_token(*state_, token); }, true},
      {"the hub started again", [&] { restart(); }, true},
  };
  for (const auto& c : cases) {
    prove_token(*state_, token);
    age_row();
    c.between();
    prove_token(*state_, token);
    EXPECT_EQ(proven_at() != kOld, c.written_again) << c.name;
    EXPECT_EQ(tenant_of_request(*state_, request_credentials({{"authorization", "Bearer " + token}})), "T1") << c.name;
  }
}

TEST_F(HubAuthentication, StoreFailuresAreLoggedAndTheRunGoesOn) {
  {
    std::lock_guard held(state_->buffer.lock);
    ASSERT_TRUE(run_statement(state_->buffer.value, "DROP TABLE relay_proven_tokens", {}, Caching::fresh));
  }
  const std::string token = token_with({{"ten", "T1"}});
  CaptureStderr();
  prove_token(*state_, token);
  EXPECT_EQ(GetCapturedStderr(), "[wendrilo] LAN hub could not persist a proven token: no such table: relay_proven_tokens\n");
  EXPECT_EQ(tenant_of_request(*state_, request_credentials({{"authorization", "Bearer " + token}})), "T1");
  CaptureStderr();
  EXPECT_TRUE(reload_proven_tokens(state_->buffer.value).empty());
  EXPECT_EQ(GetCapturedStderr(),
            "[wendrilo] LAN hub could not reload its proven tokens: no such table: relay_proven_tokens\n");
}

TEST(HubAccessToken, FoundDownToTheDepthInKeyOrderOverObjectsOnly) {
  using common::json;
  struct Case {
    json value;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {json{{"accessToken", "top"}}, "top"},
      {json{{"a", {{"b", {{"accessToken", "two"}}}}}}, "two"},
      {json{{"a", {{"b", {{"c", {{"accessToken", "three"}}}}}}}}, "three"},
      {json{{"a", {{"b", {{"c", {{"d", {{"accessToken", "four"}}}}}}}}}}, std::nullopt},
      {json{{"list", json::array({{{"accessToken", "in array"}}})}}, std::nullopt},
      {json::array({{{"accessToken", "top array"}}}), std::nullopt},
      {json{{"accessToken", ""}, {"session", {{"accessToken", "inner"}}}}, "inner"},
      {json{{"accessToken", 5}, {"z", {{"accessToken", "z"}}}, {"b", {{"accessToken", "b"}}}}, "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(find_access_token(c.value, 4), c.found) << c.value.dump();
  EXPECT_EQ(find_access_token(json{{"accessToken", "top"}}, 0), std::nullopt);
}

}  // namespace
}  // namespace wendrilo::lan::hub
