// Relaying through a running hub: the cloud's answers passed back, and the
// relay buffer behind them while the cloud is out of reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/json.h"
#include "launched_hub.h"

namespace wendrilo::lan::hub::testing {
namespace {

// Two 26-character till ids under the same tenant, so one till's buffered pushes are what the
// other pulls.
constexpr const char* kTillA = "AAAAAAAAAAAAAAAAAAAAAAAAAA";
constexpr const char* kTillB = "BBBBBBBBBBBBBBBBBBBBBBBBBB";

// Both tills' tokens name tenant shop-1 and differ only in the dev claim.
std::string token_of(const char* device) {
  return token_with(std::string(R"({"ten":"shop-1","dev":")") + device + R"("})");
}

struct Answer {
  std::string status_line;
  std::string head;
  std::string body;
};

class RelayTest : public LaunchedHubTest {
 protected:
  // Sends one request under the till's bearer token; a body goes through a file with --data-binary
  // so curl sends its bytes unchanged.
  Answer call(const std::string& method, const std::string& path, const char* device, const std::string& body = "") {
    std::string options = "-X " + method + " -H 'Authorization: Bearer " + token_of(device) + "'";
    if (!body.empty()) {
      std::ofstream(dir_ / "body.json") << body;
      options += " -H 'Content-Type: application/json' --data-binary @" + (dir_ / "body.json").string();
    }
    const std::string answer = curl(options, path);
    // The status line ends at the first CRLF and the headers at the blank line; without a blank
    // line the body is empty and head is the whole answer.
    const auto line = answer.find("\r\n");
    const auto end = answer.find("\r\n\r\n");
    return {answer.substr(0, line), answer.substr(0, end), end == std::string::npos ? "" : answer.substr(end + 4)};
  }

  // Both tills' tokens seen accepted by the cloud, then the cloud goes away.
  void prove_both_then_lose_the_cloud() {
    // A 200 from the cloud on a sync path proves each till's token, which buffered pushes and
    // pulls later require.
    ASSERT_EQ(call("GET", "/api/sync/pull?since=0", kTillA).status_line, "HTTP/1.1 200 OK");
    ASSERT_EQ(call("GET", "/api/sync/pull?since=0", kTillB).status_line, "HTTP/1.1 200 OK");
    cloud_.answer_with([](const CloudSeen&) { return CloudAnswer{0}; });
  }
};

TEST_F(RelayTest, TheCloudsAnswerIsPassedBackByteForByte) {
  cloud_.answer_with([](const CloudSeen&) {
    return CloudAnswer{201, "{\"applied\": 1, \"x\":\"\\u00e9\"}", "application/json; charset=utf-8"};
  });
  const Answer answer = call("POST", "/api/sync/push", kTillA, R"({"events":[]})");
  EXPECT_EQ(answer.status_line, "HTTP/1.1 201 Created");
  EXPECT_EQ(answer.body, "{\"applied\": 1, \"x\":\"\\u00e9\"}");
  // X-Wendrilo-Relay is cloud on a forwarded answer and lan on one the hub made itself, as the
  // buffered tests below show.
  EXPECT_NE(answer.head.find("X-Wendrilo-Relay: cloud"), std::string::npos) << answer.head;
  EXPECT_NE(answer.head.find("Content-Type: application/json; charset=utf-8"), std::string::npos);

  const auto seen = cloud_.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/api/sync/push");  // the base's trailing slashes are dropped
  // The cloud receives the till's own token, the device id named in its dev claim, and the hub's
  // user agent and accept header.
  EXPECT_EQ(seen[0].header("authorization"), "Bearer " + token_of(kTillA));
  EXPECT_EQ(seen[0].header("x-device-id"), kTillA);
  EXPECT_EQ(seen[0].header("user-agent"), "wendrilo-lan-hub");
  EXPECT_EQ(seen[0].header("accept"), "application/json");
  EXPECT_EQ(seen[0].body, R"({"events":[]})");

  // The 2xx on a sync path proved the token: the status now shows everything.
  const Answer status = call("GET", "/api/lan/status", kTillA);
  auto value = common::parse_json(status.body);
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["deviceUid"], kHubId);
  EXPECT_EQ((*value)["cloudReachable"], true);
  // The status answer begins with its bind address and buffer counts, which an unproven token does
  // not get.
  EXPECT_TRUE(status.body.starts_with(R"({"bind":"127.0.0.1","buffer":{"deadLettered":0,)")) << status.body;
}

TEST_F(RelayTest, WithoutTheCloudPushesAreBufferedAndSharedWithSecretsHeldBack) {
  prove_both_then_lose_the_cloud();
  // e1 has a secret key at the top of its payload, while e2 has one nested under meta.
  const std::string push = R"({"events":[
    {"eventId":"e1","tableName":"staff","action":"upsert","rowUid":"s1","payload":{"name":"Huda","pin_hash":"x"}},
    {"eventId":"e2","tableName":"staff","action":"upsert","rowUid":"s2","payload":{"name":"Omar","meta":{"salt":"y"}}}
  ]})";
  const Answer pushed = call("POST", "/api/sync/push", kTillA, push);
  EXPECT_EQ(pushed.status_line, "HTTP/1.1 200 OK");
  // Both events are accepted locally, and latestVersion stays 0 with no cloud to give versions.
  EXPECT_EQ(pushed.body, R"({"applied":2,"duplicates":[],"latestVersion":0,"relay":"lan"})");
  EXPECT_NE(pushed.head.find("X-Wendrilo-Relay: lan"), std::string::npos);
  // Repeating the same push stores nothing and lists both ids as duplicates.
  EXPECT_EQ(call("POST", "/api/sync/push", kTillA, push).body,
            R"({"applied":0,"duplicates":["e1","e2"],"latestVersion":0,"relay":"lan"})");

  // Till B gets e1 with pin_hash removed and nothing of e2, latestVersion echoes the since value
  // 42, and version and createdAt come back as 0 and empty.
  EXPECT_EQ(call("GET", "/api/sync/pull?since=42", kTillB).body,
            R"({"events":[{"action":"upsert","createdAt":"","deviceUid":"AAAAAAAAAAAAAAAAAAAAAAAAAA","eventId":"e1",)"
            R"("payload":{"name":"Huda"},"rowUid":"s1","tableName":"staff","version":0}],"hasMore":false,)"
            R"("latestVersion":42,"relay":"lan","resyncRequired":false})");
  // Never the pusher's own events.
  EXPECT_EQ(call("GET", "/api/sync/pull", kTillA).body,
            R"({"events":[],"hasMore":false,"latestVersion":0,"relay":"lan","resyncRequired":false})");
  // Elsewhere: no cloud, no local answer.
  EXPECT_NE(call("GET", "/api/sync/snapshot", kTillA).body.find("lan_hub_cannot_bootstrap"), std::string::npos);
  // A catalog path is refused as lan_hub_offline, and the snapshot as lan_hub_cannot_bootstrap.
  EXPECT_NE(call("GET", "/api/catalog/items", kTillA).body.find("lan_hub_offline"), std::string::npos);
}

// What was buffered while the cloud was away reaches it before the tenant's
// next request does, also when the hub had seen that tenant drained before.
TEST_F(RelayTest, BufferedEventsReachTheCloudBeforeTheNextPush) {
  // Two pulls while the cloud answers prove the token before the outage.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(call("GET", "/api/sync/pull?since=0", kTillA).status_line, "HTTP/1.1 200 OK");
  cloud_.answer_with([](const CloudSeen&) { return CloudAnswer{0}; });
  // With the cloud answering 0, the hub buffers e1.
  EXPECT_EQ(call("POST", "/api/sync/push", kTillA, R"({"events":[{"eventId":"e1","payload":{}}]})").body,
            R"({"applied":1,"duplicates":[],"latestVersion":0,"relay":"lan"})");
  // push_answer lets the cloud accept pushes again.
  cloud_.answer_with([](const CloudSeen& seen) { return push_answer(seen); });
  const std::size_t before = cloud_.seen().size();
  EXPECT_EQ(call("POST", "/api/sync/push", kTillA, R"({"events":[{"eventId":"e2","payload":{}}]})").status_line,
            "HTTP/1.1 200 OK");
  std::vector<std::string> pushes;  // since the cloud came back: who sent each push, and which event it held
  const auto seen_all = cloud_.seen();
  // Only requests the cloud saw after it came back are considered.
  for (const auto& seen : std::vector<CloudSeen>(seen_all.begin() + static_cast<std::ptrdiff_t>(before), seen_all.end())) {
    if (seen.target != "/api/sync/push") continue;
    // The hub marks its own flushes with x-wendrilo-relay: hub; anything else is the till's push
    // forwarded.
    const std::string sender = seen.header("x-wendrilo-relay") == "hub" ? "hub:" : "till:";
    for (const std::string id : {"e1", "e2"}) {
      if (seen.body.find('"' + id + '"') != std::string::npos) pushes.push_back(sender + id);
    }
  }
  // The flush of e1 must reach the cloud before the till's e2 does.
  EXPECT_EQ(pushes, (std::vector<std::string>{"hub:e1", "till:e2"}));
}

// Back after an outage, a till's renewed token that the cloud accepts on the way through lets the hub flush
// at once what it buffered, before its answer, rather than at the flush's next round.
TEST_F(RelayTest, ARenewedTokenTheCloudAcceptsFlushesTheBufferAtOnce) {
  // Only the original token is proven before the outage.
  ASSERT_EQ(call("GET", "/api/sync/pull?since=0", kTillA).status_line, "HTTP/1.1 200 OK");
  cloud_.answer_with([](const CloudSeen&) { return CloudAnswer{0}; });
  ASSERT_EQ(call("POST", "/api/sync/push", kTillA, R"({"events":[{"eventId":"e1","payload":{}}]})").body,
            R"({"applied":1,"duplicates":[],"latestVersion":0,"relay":"lan"})");
  cloud_.answer_with([](const CloudSeen& seen) {
    return seen.target == "/api/sync/push" ? push_answer(seen) : CloudAnswer{200, R"({"events":[]})"};
  });
  // The extra n claim makes a new token the hub has never seen the cloud accept.
  const std::string renewed = token_with(std::string(R"({"ten":"shop-1","dev":")") + kTillA + R"(","n":2})");
  // It is sent to pull, which the cloud answers with 200 and an empty event list.
  const std::string answer = curl("-H 'Authorization: Bearer " + renewed + "'", "/api/sync/pull?since=0");
  ASSERT_NE(answer.find("HTTP/1.1 200 OK"), std::string::npos) << answer;
  const auto seen = cloud_.seen();
  const auto flushed = std::ranges::find_if(seen, [](const CloudSeen& one) {
    return one.header("x-wendrilo-relay") == "hub" && one.body.find("\"e1\"") != std::string::npos;
  });
  ASSERT_NE(flushed, seen.end());
  // The flush of e1 went out under the renewed token that the cloud had just accepted.
  EXPECT_EQ(flushed->header("authorization"), "Bearer " + renewed);
  // Nothing is left pending once the answer has arrived.
  EXPECT_NE(curl("-H 'Authorization: Bearer " + renewed + "'", "/api/lan/status").find(R"("pending":0)"),
            std::string::npos);
}

TEST_F(RelayTest, HostilePushesAreRefusedWhole) {
  prove_both_then_lose_the_cloud();
  struct Case {
    std::string body, detail;
  };
  // Broken JSON, a non-array events, an empty eventId after a valid event, and 100-deep nesting.
  const Case cases[] = {
      {"{\"events\":[", "invalid JSON"},
      {R"({"events":{}})", "`events` must be an array"},
      {R"({"events":[{"eventId":"ok"},{"eventId":""}]})", "every event needs an eventId"},
      {std::string(100, '[') + std::string(100, ']'), "nested deeper"},
  };
  for (const auto& c : cases) {
    const Answer answer = call("POST", "/api/sync/push", kTillA, c.body);
    EXPECT_EQ(answer.status_line, "HTTP/1.1 400 Bad Request") << c.body;
    // Each refusal is a 400 whose detail field names the cause.
    EXPECT_NE(answer.body.find(c.detail), std::string::npos) << answer.body;
    EXPECT_TRUE(answer.body.starts_with(R"({"detail":)")) << answer.body;
  }
  // Nothing of a refused push was kept.
  EXPECT_NE(call("GET", "/api/lan/status", kTillA).body.find(R"("pending":0)"), std::string::npos);
  // An unproven token is refused before anything is read.
  const std::string stranger = curl("-X POST -H 'Authorization: Bearer a.b.c' --data '{}'", "/api/sync/push");
  // The token a.b.c was never seen accepted by the cloud, so it is refused with
  // lan_hub_token_unproven.
  EXPECT_NE(stranger.find("lan_hub_token_unproven"), std::string::npos) << stranger;
}

TEST_F(RelayTest, WithheldEventsNeverStallDelivery) {
  prove_both_then_lose_the_cloud();
  std::string push = R"({"events":[)";
  // 600 events with null payloads, each to be withheld, come ahead of one readable event.
  for (int i = 0; i < 600; ++i) push += R"({"eventId":"w)" + std::to_string(i) + R"(","tableName":"t","payload":null},)";
  push += R"({"eventId":"good","tableName":"t","payload":{"a":1}}]})";
  ASSERT_EQ(call("POST", "/api/sync/push", kTillA, push).status_line, "HTTP/1.1 200 OK");
  // The first pull returns no events, yet the second reaches good, so a page taken up by withheld
  // events does not block later ones.
  EXPECT_NE(call("GET", "/api/sync/pull", kTillB).body.find(R"("events":[])"), std::string::npos);
  EXPECT_NE(call("GET", "/api/sync/pull", kTillB).body.find(R"("eventId":"good")"), std::string::npos);
  const std::string status = call("GET", "/api/lan/status", kTillB).body;
  EXPECT_NE(status.find(R"("lastWithheld":"unreadable_payload")"), std::string::npos) << status;
  // All 600 are counted as withheld, and the last reason recorded is an unreadable payload.
  EXPECT_NE(status.find(R"("withheld":600)"), std::string::npos) << status;
  EXPECT_NE(status.find(R"("cloudReachable":false)"), std::string::npos) << status;
}

TEST_F(RelayTest, CloudAnswersTeachTheHub) {
  // A sign-in answer proves the access token nested in it.
  const std::string nested = token_with(R"({"ten":"shop-2"})");
  cloud_.answer_with([&](const CloudSeen&) {
    return CloudAnswer{200, R"({"session":{"tokens":{"accessToken":")" + nested + R"("}}})"};
  });
  curl("-X POST --data '{}'", "/api/auth/login");
  // The status answer shows bind for the nested token, so the sign-in answer alone proved it.
  EXPECT_NE(curl("-H 'Authorization: Bearer " + nested + "'", "/api/lan/status").find("\"bind\""), std::string::npos);

  // A 401 on a sync path forgets the token.
  cloud_.answer_with([](const CloudSeen&) { return CloudAnswer{401, R"({"message":"invalid_token"})"}; });
  // The first 401 forgets the till's token.
  call("GET", "/api/sync/pull", kTillA);
  cloud_.answer_with([](const CloudSeen&) { return CloudAnswer{200, "{}"}; });
  // A 200 on the next pull proves it again, so the status answer shows everything.
  call("GET", "/api/sync/pull", kTillA);
  EXPECT_NE(call("GET", "/api/lan/status", kTillA).body.find("\"bind\""), std::string::npos);
  cloud_.answer_with([](const CloudSeen&) { return CloudAnswer{401, R"({"message":"invalid_token"})"}; });
  call("GET", "/api/sync/pull", kTillA);
  // After the second 401 the token is forgotten, and the status answer no longer carries bind.
  EXPECT_EQ(call("GET", "/api/lan/status", kTillA).body.find("\"bind\""), std::string::npos);
}

}  // namespace
}  // namespace wendrilo::lan::hub::testing
