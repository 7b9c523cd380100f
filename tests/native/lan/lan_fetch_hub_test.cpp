// "wendrilo_lan_fetch" against the real hub, in process, with a scripted cloud behind it.
#include <fstream>

#include <gtest/gtest.h>

#include "common/json.h"
#include "lan/hub/pairing_control.h"
#include "lan_shell.h"
#include "launched_hub.h"
#include "tls_fixture.h"

namespace wendrilo::lan {
namespace {

using common::ordered_json;
using hub::testing::CloudAnswer;
using hub::testing::CloudSeen;

// Two different device uids of equal length: the pairing is made as kTillA, and kTillB stands in
// for a caller claiming another device.
constexpr const char* kTillA = "AAAAAAAAAAAAAAAAAAAAAAAAAA";
constexpr const char* kTillB = "BBBBBBBBBBBBBBBBBBBBBBBBBB";

// Combines a real launched hub and its scripted cloud with a client shell, so a fetch goes from
// the till command through the hub to the cloud.
class FetchThroughTheHub : public hub::testing::LaunchedHubTest, protected client::testing::LanShell {
 protected:
  void SetUp() override {
    LaunchedHubTest::SetUp();
    // Each test starts paired as kTillA, so fetches carry the stored pairing credential.
    pair();
  }

  void pair() {
    // Opens the window directly on the hub's state; the returned code and fingerprint are what a
    // person would type into the till.
    auto opened = hub::open_pairing_window(hub_->state());
    ASSERT_TRUE(opened);
    hub_name_ = opened->hub_name;
    const auto paired = call("wendrilo_lan_pair", {{"host", "127.0.0.1"},
                                                    {"port", hub_->port()},
                                                    {"code", opened->code},
                                                    {"deviceUid", kTillA},
                                                    {"fingerprint", opened->fingerprint}});
    // Stops the test here if pairing did not succeed, because every later fetch depends on it.
    ASSERT_EQ(paired.value["kind"], "paired") << paired.value.dump();
  }

  // A token without a device claim: the hub tells the till by its pairing.
  ordered_json fetch(const std::string& path, ordered_json extra_headers = ordered_json::array()) {
    // Only the bearer token is sent by default; extra headers are appended after it in the order
    // given.
    ordered_json headers = ordered_json::array({ordered_json::array({"Authorization", "Bearer " + token_})});
    for (auto& header : extra_headers) headers.push_back(header);
    auto settled = call("wendrilo_lan_fetch", {{"host", "127.0.0.1"},
                                               {"port", hub_->port()},
                                               {"method", "GET"},
                                               {"path", path},
                                               {"headers", headers}});
    // A refusal still settles ok; only malformed arguments fail the call itself.
    EXPECT_TRUE(settled.ok) << settled.value.dump();
    return settled.value;
  }

  // The cloud accepts the till's token once through the hub, then goes away.
  void prove_then_lose_the_cloud() {
    // The first pull must reach the cloud and succeed, which lets the hub serve later pulls
    // without it.
    ASSERT_EQ(fetch("/api/sync/pull?since=0")["status"], 200);
    cloud_.answer_with([](const CloudSeen&) { return CloudAnswer{0}; });
  }

  void expect_forgotten(const ordered_json& answer) {
    EXPECT_EQ(answer["kind"], "response") << answer.dump();
    EXPECT_EQ(answer["pairingForgotten"], true) << answer.dump();
    // After the forget, the list of pairings is empty.
    EXPECT_EQ(call("wendrilo_lan_paired").value, ordered_json::array());
    const auto next = fetch("/api/sync/pull");
    EXPECT_EQ(next["code"], "lan_not_paired");
    // With no stored pairing left there is no stored hub name, so the refusal names the address it
    // was given.
    EXPECT_EQ(next["hubName"], "127.0.0.1");
  }

  std::string token_ = hub::testing::token_with(R"({"ten":"shop-1"})");
  std::string hub_name_;
};

TEST_F(FetchThroughTheHub, TheCloudsAnswersComeBackAsResponsesDecoded) {
  struct Case {
    const char* name;
    CloudAnswer cloud;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"a pull", {200, R"({"events":[]})"}, 200, R"({"events":[]})"},
      {"windows-1256", {200, "\xC7\xE1", "text/plain; charset=windows-1256"}, 200, "ال"},
      {"a redirect", {302, ""}, 302, ""},
      {"an error", {500, R"({"message":"boom"})"}, 500, R"({"message":"boom"})"},
  };
  for (const auto& c : cases) {
    // The lambda captures the current case by reference; it is only used during the fetch just
    // below.
    cloud_.answer_with([&](const CloudSeen&) { return c.cloud; });
    const auto answer = fetch("/api/sync/pull?since=0");
    EXPECT_EQ(answer["kind"], "response") << c.name << answer.dump();
    EXPECT_EQ(answer["status"], c.status) << c.name;
    EXPECT_EQ(answer["body"], c.body) << c.name;
    EXPECT_EQ(answer["pairingForgotten"], false) << c.name;
  }
  const auto seen = cloud_.seen();
  // Each fetch reached the cloud exactly once: four cases, four requests seen.
  ASSERT_EQ(seen.size(), std::size(cases));
  EXPECT_EQ(seen[0].target, "/api/sync/pull?since=0");
  EXPECT_EQ(seen[0].header("authorization"), "Bearer " + token_);
  // The hub adds the paired device uid as x-device-id even though the page never sent one.
  EXPECT_EQ(seen[0].header("x-device-id"), kTillA);
}

TEST_F(FetchThroughTheHub, WithoutTheCloudOnlyTheHubForgettingThePairingForgetsIt) {
  // From here on the cloud answers every request with status 0.
  prove_then_lose_the_cloud();
  struct Case {
    const char* name;
    std::string path;
    ordered_json headers;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"served by the hub", "/api/sync/pull", ordered_json::array(), 200, ""},
      {"not served without the cloud", "/api/catalog/items", ordered_json::array(), 503, "lan_hub_offline"},
      // The caller's device id replaced the stored one, which the hub sees.
      {"another device id", "/api/sync/pull", ordered_json::array({ordered_json::array({"X-Device-Id", kTillB})}), 503,
       "lan_hub_device_mismatch"},
  };
  for (const auto& c : cases) {
    const auto answer = fetch(c.path, c.headers);
    EXPECT_EQ(answer["status"], c.status) << c.name << answer.dump();
    EXPECT_EQ(answer["pairingForgotten"], false) << c.name;
    // A body that is not JSON parses to null, and value() then yields "" for the message.
    const auto body = common::parse_json(answer["body"].get<std::string>()).value_or(nullptr);
    EXPECT_EQ(body.value("message", ""), c.message) << c.name;
  }
  // Revoking on the hub removes exactly one pairing, kTillA's.
  EXPECT_EQ(hub::revoke_pairing(hub_->state(), kTillA), 1u);
  const auto answer = fetch("/api/sync/pull");
  EXPECT_EQ(answer["status"], 503);
  // The hub's "pairing unknown" answer is the one that makes the till forget.
  EXPECT_NE(answer["body"].get<std::string>().find("lan_hub_pairing_unknown"), std::string::npos);
  expect_forgotten(answer);
}

TEST_F(FetchThroughTheHub, PathsThatCouldLeaveApiAreRefusedBeforeAnythingIsSent) {
  // Dot segments, encoded dots and slashes, doubled slashes, backslashes and broken percent
  // escapes could each move the target outside /api once resolved.
  for (const char* path : {"/api/../X", "/api/%2e%2e/X", "/api/x/../../X", "/api//X", "/api/x%2f..%2fX",
                           "/api/x\\..\\X", "/api/%zz"}) {
    const auto answer = fetch(path);
    EXPECT_EQ(answer["kind"], "refused") << path << answer.dump();
    EXPECT_EQ(answer["code"], "lan_host_invalid") << path;
  }
  // None of the refused paths reached the cloud.
  EXPECT_TRUE(cloud_.seen().empty());
}

TEST_F(FetchThroughTheHub, ADeviceTheCloudRevokedForgetsItsPairing) {
  // A 401 whose message is device_revoked is passed through to the till, which then forgets its
  // pairing.
  cloud_.answer_with([](const CloudSeen&) { return CloudAnswer{401, R"({"message":"device_revoked"})"}; });
  const auto answer = fetch("/api/sync/pull");
  EXPECT_EQ(answer["status"], 401);
  expect_forgotten(answer);
}

TEST_F(FetchThroughTheHub, AHubThatShowsAnotherKeyIsRefusedAndStaysPaired) {
  // The pairing remembers another key than the one this hub shows.
  const auto other = client::testing::new_key();
  auto text = client::testing::read_text(file());
  // 15 is the length of "fingerprint":" (quote, eleven letters, quote, colon, quote), so at points
  // at the first character of the stored value.
  const auto at = text.find(R"("fingerprint":")") + 15;
  // Replaces the stored fingerprint with the pin of a new key, so the hub's real key no longer
  // matches the pairing.
  text.replace(at, text.find('"', at) - at, client::testing::pin_of(other.get()));
  std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
  const auto answer = fetch("/api/sync/pull");
  EXPECT_EQ(answer["code"], "lan_pin_mismatch");
  // While the pairing exists the refusal names the hub by the name it gave when paired.
  EXPECT_EQ(answer["hubName"], hub_name_);
  EXPECT_TRUE(cloud_.seen().empty());
  // The mismatch leaves the stored file exactly as written, so the pairing is not forgotten.
  EXPECT_EQ(client::testing::read_text(file()), text);
}

}  // namespace
}  // namespace wendrilo::lan
