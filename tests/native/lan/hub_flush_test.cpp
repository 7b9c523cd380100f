// The flush of buffered events to a scripted cloud, run directly on a hub state.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <future>

#include "common/json.h"
#include "fake_cloud.h"
#include "hub_state_fixture.h"
#include "lan/hub/flush.h"
#include "lan/hub/push_events.h"
#include "lan/hub/relay_statements.h"
#include "lan/hub/token_proving.h"

namespace wendrilo::lan::hub::testing {
namespace {

// Each till id is the "dev" of the token the fixture proves for it, and kHub is the value the
// cloud must see in x-device-id on every push.
constexpr const char* kTillA = "AAAAAAAAAAAAAAAAAAAAAAAAAA";
constexpr const char* kTillB = "BBBBBBBBBBBBBBBBBBBBBBBBBB";
constexpr const char* kHub = "0123456789ABCDEFGHJKMNPQRS";

class FlushTest : public HubStateTest {
 protected:
  // Points the hub state's cloud client at the scripted cloud, dereferencing create's result on
  // the assumption that it succeeds, and proves a token for tills A and B under tenant shop-1.
  // Only those two tills can have events sent; any other till has no token and waits.
  FlushTest() {
    state_->hub_id = kHub;
    state_->cloud = std::move(*CloudClient::create(cloud_.url()));
    for (const char* till : {kTillA, kTillB}) {
      const std::string token = token_with(std::string(R"({"ten":"shop-1","dev":")") + till + R"("})");
      prove_token(*state_, token);
    }
  }

  // Buffers `count` events numbered from `from`, so buffer(kTillA, 1, 1) adds only e1 and
  // buffer(kTillA, 0, 3) adds e0, e1 and e2. Each event is an insert into sales with payload
  // {"n":1}, row id r<i> and the optional session. The buffer lock is held while buffer_events
  // writes.
  void buffer(const char* till, int from, int count, std::optional<std::string> session = std::nullopt,
              std::vector<PushedAttestation> attestations = {}) {
    PushBody push;
    for (int i = from; i < from + count; ++i) {
      push.events.push_back({"e" + std::to_string(i), "sales", "insert", "r" + std::to_string(i), R"({"n":1})", session});
    }
    push.attestations = std::move(attestations);
    std::lock_guard held(state_->buffer.lock);
    ASSERT_TRUE(buffer_events(state_->buffer.value, "shop-1", till, push));
  }

  // Runs a single flush_tenant run for shop-1 to its end on a fresh io_context and returns the
  // run's result, which the tests read as "nothing left buffered". The exception pointer is
  // ignored. drop_idle is called while the io_context still exists.
  bool flush() {
    boost::asio::io_context io;
    bool empty = false;
    boost::asio::co_spawn(io, flush_tenant(*state_, "shop-1"), [&](std::exception_ptr, bool result) { empty = result; });
    io.run();
    state_->cloud->drop_idle();
    return empty;
  }

  // Stays -1 when the query yields no row, because run_statement's result is discarded.
  std::int64_t count(const char* table) {
    std::int64_t n = -1;
    std::lock_guard held(state_->buffer.lock);
    (void)run_statement(state_->buffer.value, std::string("SELECT COUNT(*) FROM ") + table, {}, Caching::fresh,
                        [&](sqlite3_stmt* row) -> std::expected<void, std::string> {
                          n = sqlite3_column_int64(row, 0);
                          return {};
                        });
    return n;
  }

  // Ids come back in string order, so e10 would sort before e2; the tests keep ids to single
  // digits wherever they compare lists.
  std::vector<std::string> ids_in(const char* table) {
    std::vector<std::string> ids;
    std::lock_guard held(state_->buffer.lock);
    (void)run_statement(state_->buffer.value, std::string("SELECT event_id FROM ") + table + " ORDER BY event_id", {},
                        Caching::fresh, [&](sqlite3_stmt* row) -> std::expected<void, std::string> {
                          ids.push_back(*text_column(row, 0));
                          return {};
                        });
    return ids;
  }

  // The event ids of each batch the cloud received.
  std::vector<std::vector<std::string>> batches() {
    // Parses each body the cloud saw, in the order it saw them, and assumes every body parses.
    std::vector<std::vector<std::string>> out;
    for (const auto& seen : cloud_.seen()) {
      auto body = common::parse_json(seen.body);
      std::vector<std::string> ids;
      for (const auto& event : (*body)["events"]) ids.push_back(event["eventId"]);
      out.push_back(std::move(ids));
    }
    return out;
  }

  // By default the cloud answers each batch with push_answer; the tests swap in other answers with
  // answer_with.
  FakeCloud cloud_{[](const CloudSeen& seen) { return push_answer(seen); }};
};

// Three single-event pushes alternate A, B, A. Because a batch holds one till's events, each event
// goes alone and in buffered order. The first flush, on an empty buffer, returns true without
// sending anything.
TEST_F(FlushTest, BatchesHoldOneTillsEventsInBufferedOrder) {
  EXPECT_TRUE(flush());
  EXPECT_TRUE(cloud_.seen().empty());

  buffer(kTillA, 1, 1);
  buffer(kTillB, 2, 1);
  buffer(kTillA, 3, 1);
  EXPECT_TRUE(flush());
  EXPECT_EQ(batches(), (std::vector<std::vector<std::string>>{{"e1"}, {"e2"}, {"e3"}}));
  const auto seen = cloud_.seen();
  for (const auto& request : seen) {
    EXPECT_EQ(request.header("x-device-id"), kHub);
    EXPECT_EQ(request.header("x-wendrilo-relay"), "hub");
    EXPECT_EQ(request.target, "/api/sync/push");
  }
  // The second batch is till B's, so it must carry B's token.
  EXPECT_NE(seen[1].header("authorization").find(token_with(R"({"ten":"shop-1","dev":"BBBBBBBBBBBBBBBBBBBBBBBBBB"})")),
            std::string::npos);
  // Keys come out in alphabetical order. An event without a session has no attestedSession field,
  // and the body has no attestations key.
  EXPECT_EQ(seen[0].body, R"({"events":[{"action":"insert","eventId":"e1","payload":{"n":1},"rowUid":"r1","tableName":"sales"}]})");
  EXPECT_EQ(count("relay_events"), 0);
}

// 250 events from one till make a batch of 200 and then a batch of 50.
TEST_F(FlushTest, LongRunsAreCutAt200) {
  buffer(kTillA, 0, 250);
  EXPECT_TRUE(flush());
  const auto sent = batches();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].size(), 200u);
  EXPECT_EQ(sent[1].size(), 50u);
}

// A gateway's page, an empty body or an object that is not a push answer
// settles nothing: the batch stays, one line says why, and the run ends.
TEST_F(FlushTest, AnswersThatAreNotPushAnswersKeepTheBatch) {
  buffer(kTillA, 0, 2);
  // Every case must fail to settle. The failures include: a string, negative or fractional
  // applied; missing or non-array duplicates; a missing latestVersion or one equal to 2^53; a
  // non-array rejected; a truncated object with a repeated key; 100 nested arrays; and non-object
  // JSON. A missing rejected is allowed on its own, as the next test shows.
  const CloudAnswer cases[] = {
      {200, "<html><body>Down for maintenance</body></html>", "text/html"},
      {200, R"({"ok":true})"},
      {202, "", "text/plain"},
      {200, "{}"},
      {204, ""},
      {200, "[]"},
      {200, "null"},
      {200, std::string(100, '[') + std::string(100, ']')},
      {200, R"({"applied":"2","duplicates":[],"latestVersion":0,"rejected":[]})"},
      {200, R"({"applied":-2,"duplicates":[],"latestVersion":0})"},
      {200, R"({"applied":2.5,"duplicates":[],"latestVersion":0})"},
      {200, R"({"applied":2,"latestVersion":0,"rejected":[]})"},
      {200, R"({"applied":2,"duplicates":{},"latestVersion":0})"},
      {200, R"({"applied":2,"duplicates":[]})"},
      {200, R"({"applied":2,"duplicates":[],"latestVersion":9007199254740992})"},
      {200, R"({"applied":2,"duplicates":[],"latestVersion":0,"rejected":{"eventId":"e0"}})"},
      {200, R"({"applied":2,"duplicates":[],"latestVersion":0,"applied":2)"},
  };
  for (const auto& answer : cases) {
    // forget clears what the cloud saw, so each case counts only its own single request.
    cloud_.answer_with([&](const CloudSeen&) { return answer; });
    cloud_.forget();
    ::testing::internal::CaptureStderr();
    // False, because both events are still buffered after the run.
    EXPECT_FALSE(flush()) << answer.body;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(cloud_.seen().size(), 1u) << answer.body;
    EXPECT_EQ(ids_in("relay_events"), (std::vector<std::string>{"e0", "e1"})) << answer.body;
    EXPECT_EQ(count("relay_dead_letters"), 0) << answer.body;
    EXPECT_TRUE(log.starts_with("[wendrilo] LAN hub flush got " + std::to_string(answer.status) +
                                " without a push answer; 2 event(s) still buffered: "))
        << log;
    EXPECT_EQ(std::ranges::count(log, '\n'), 1) << log;
  }
}

// The answer settles the events it names (rejected: dead-lettered; duplicates:
// the cloud holds them) and counts as applied; it cannot say which events a
// count short of the rest covers, so those stay to be sent again.
TEST_F(FlushTest, APushAnswerSettlesOnlyTheEventsItAccountsFor) {
  struct Case {
    std::string answer;
    std::vector<std::string> buffered, dead;
  };
  // With e0, e1 and e2 buffered, a case settles everything only when applied plus the named
  // duplicates and rejections add up to exactly 3. Applied 1 plus duplicates e0 and e2 settles all
  // three, and the unknown "elsewhere" is ignored. Applied 0 with duplicate e0 and rejected e1
  // leaves e2. Applied 1, 4 or 0 with nothing named leaves all three, so an overcount is not
  // trusted either.
  const Case cases[] = {
      {R"({"applied":3,"duplicates":[],"latestVersion":7})", {}, {}},
      {R"({"applied":1,"duplicates":["e0","e2","elsewhere"],"latestVersion":7,"rejected":[]})", {}, {}},
      {R"({"applied":1,"duplicates":["e0"],"latestVersion":7,"rejected":[{"eventId":"e1","reason":"stale"}]})", {}, {"e1"}},
      {R"({"applied":0,"duplicates":["e0"],"latestVersion":7,"rejected":[{"eventId":"e1"}]})", {"e2"}, {"e1"}},
      {R"({"applied":1,"duplicates":[],"latestVersion":7})", {"e0", "e1", "e2"}, {}},
      {R"({"applied":4,"duplicates":[],"latestVersion":7})", {"e0", "e1", "e2"}, {}},
      {R"({"applied":0,"duplicates":[],"latestVersion":7,"rejected":[]})", {"e0", "e1", "e2"}, {}},
  };
  for (const auto& c : cases) {
    {
      std::lock_guard held(state_->buffer.lock);
      ASSERT_TRUE(run_statement(state_->buffer.value, "DELETE FROM relay_events", {}, Caching::fresh));
      ASSERT_TRUE(run_statement(state_->buffer.value, "DELETE FROM relay_dead_letters", {}, Caching::fresh));
    }
    buffer(kTillA, 0, 3);
    cloud_.answer_with([&](const CloudSeen&) { return CloudAnswer{200, c.answer}; });
    EXPECT_EQ(flush(), c.buffered.empty()) << c.answer;
    EXPECT_EQ(ids_in("relay_events"), c.buffered) << c.answer;
    EXPECT_EQ(ids_in("relay_dead_letters"), c.dead) << c.answer;
  }
}

// The 409 names e1, so e1 is dead-lettered and e0 and e2 are sent again. The second answer's extra
// argument names e2, and the count of two dead letters shows it was rejected.
TEST_F(FlushTest, RefusalsNamingEventsDeadLetterThemAndTheRestGoOn) {
  buffer(kTillA, 0, 3);
  int calls = 0;
  cloud_.answer_with([&](const CloudSeen& seen) {
    return ++calls == 1 ? CloudAnswer{409, R"({"message":"conflict","rejections":[{"eventId":"e1","reason":"stale"}]})"}
                        : push_answer(seen, {"e2"});
  });
  EXPECT_TRUE(flush());
  EXPECT_EQ(batches(), (std::vector<std::vector<std::string>>{{"e0", "e1", "e2"}, {"e0", "e2"}}));
  EXPECT_EQ(count("relay_dead_letters"), 2);
  EXPECT_EQ(count("relay_events"), 0);
}

// A 400 with an unreadable body dead-letters only the batch's first event, e0, with the status in
// its reason. e1 then goes through on the second request. The lock taken below is held to the end
// of the test.
TEST_F(FlushTest, ABatchRefusedWithoutReasonSetsItsFirstEventAside) {
  buffer(kTillA, 0, 2);
  int calls = 0;
  cloud_.answer_with([&](const CloudSeen& seen) {
    return ++calls == 1 ? CloudAnswer{400, "not json", "text/plain"} : push_answer(seen);
  });
  EXPECT_TRUE(flush());
  EXPECT_EQ(count("relay_dead_letters"), 1);
  std::string reason;
  std::lock_guard held(state_->buffer.lock);
  (void)run_statement(state_->buffer.value, "SELECT reason FROM relay_dead_letters WHERE event_id = 'e0'", {},
                      Caching::fresh, [&](sqlite3_stmt* row) -> std::expected<void, std::string> {
                        reason = *text_column(row, 0);
                        return {};
                      });
  EXPECT_EQ(reason, "cloud refused the batch: 400");
}

// Each of these statuses ends the run after its one request: nothing is split or dead-lettered,
// all 250 events stay, and the run reports false.
TEST_F(FlushTest, AnUnavailableCloudCostsOneRequestARun) {
  buffer(kTillA, 0, 250);
  for (unsigned status : {502u, 503u, 504u, 401u, 429u}) {
    cloud_.forget();
    cloud_.answer_with([&](const CloudSeen&) { return CloudAnswer{status, "{}"}; });
    EXPECT_FALSE(flush()) << status;
    EXPECT_EQ(cloud_.seen().size(), 1u) << status;
  }
  EXPECT_EQ(count("relay_events"), 250);
}

// Any batch containing e3 gets a 500, so the run keeps splitting until e3 is isolated. Only the
// first size, the whole 7, is fixed here; the run ends false with e3 still buffered.
TEST_F(FlushTest, OtherServerErrorsHalveUntilTheFailingEventIsFound) {
  buffer(kTillA, 0, 7);
  cloud_.answer_with([](const CloudSeen& seen) {
    return seen.body.find("\"e3\"") != std::string::npos ? CloudAnswer{500, "{}"} : push_answer(seen);
  });
  EXPECT_FALSE(flush());
  std::vector<std::size_t> sizes;
  for (const auto& batch : batches()) sizes.push_back(batch.size());
  EXPECT_EQ(sizes.front(), 7u);
  EXPECT_EQ(count("relay_events"), 1);  // e3 alone stays, after being tried alone and in company
}

// Till C has no proven token, so its events are neither sent nor dropped.
TEST_F(FlushTest, TillsWithoutTheirOwnTokenWait) {
  buffer("CCCCCCCCCCCCCCCCCCCCCCCCCC", 0, 2);
  EXPECT_FALSE(flush());
  EXPECT_TRUE(cloud_.seen().empty());
}

// The attestation for session S1 goes in the body's attestations array, and each event names S1 as
// its attestedSession.
TEST_F(FlushTest, AttestationsTravelWithTheirEvents) {
  const std::string attestation = token_with(R"({"typ":"staff_attestation","ses":"S1"})");
  buffer(kTillA, 0, 2, "S1", {{"S1", attestation}});
  EXPECT_EQ(count("relay_attestations"), 1);
  EXPECT_TRUE(flush());
  auto body = common::parse_json(cloud_.seen().at(0).body);
  EXPECT_EQ((*body)["attestations"], common::json::array({attestation}));
  EXPECT_EQ((*body)["events"][0]["attestedSession"], "S1");
  EXPECT_EQ(count("relay_attestations"), 0);  // no buffered event names the session any more
}

// A dead letter keeps the event, not the staff attestation that vouched for it.
TEST_F(FlushTest, AnAttestationGoesWithTheLastEventThatNamedIt) {
  // The rejected e0 is dead-lettered. Since no buffered event names S1 any more, its attestation
  // row is removed too.
  const std::string attestation = token_with(R"({"typ":"staff_attestation","ses":"S1"})");
  buffer(kTillA, 0, 1, "S1", {{"S1", attestation}});
  cloud_.answer_with([](const CloudSeen&) {
    return CloudAnswer{400, R"({"message":"refused","rejections":[{"eventId":"e0","reason":"wrong_staff"}]})"};
  });
  EXPECT_TRUE(flush());
  EXPECT_EQ(count("relay_dead_letters"), 1);
  EXPECT_EQ(count("relay_attestations"), 0);
}

// Three runs for shop-1 share one io_context, yet the cloud sees a single batch and all three runs
// report an empty buffer. The later runs must therefore wait for the first and then find nothing
// left to send.
TEST_F(FlushTest, ConcurrentRunsForOneTenantNeverSendABatchTwice) {
  buffer(kTillA, 0, 3);
  boost::asio::io_context io;
  int empty = 0;
  for (int i = 0; i < 3; ++i) {
    boost::asio::co_spawn(io, flush_tenant(*state_, "shop-1"), [&](std::exception_ptr, bool result) { empty += result; });
  }
  io.run();
  state_->cloud->drop_idle();
  EXPECT_EQ(empty, 3);
  EXPECT_EQ(batches().size(), 1u);
}

// Stopping the hub while one run waits for the cloud and another for its turn
// ends both: the turn is not handed on while the runtime is torn down.
TEST_F(FlushTest, StoppingWhileARunWaitsForItsTurnEndsBoth) {
  // The cloud's handler blocks until release is set, so the first run stays waiting for the answer
  // while the second waits for its turn.
  buffer(kTillA, 0, 3);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  cloud_.answer_with([released](const CloudSeen& seen) {
    released.wait();
    return push_answer(seen);
  });
  auto io = std::make_unique<boost::asio::io_context>();
  int ended = 0;
  for (int i = 0; i < 2; ++i) {
    boost::asio::co_spawn(*io, flush_tenant(*state_, "shop-1"), [&](std::exception_ptr, bool) { ++ended; });
  }
  while (cloud_.seen().empty()) io->run_one_for(std::chrono::milliseconds(10));
  io->stop();
  state_->cloud->drop_idle();
  // Destroying the stopped io_context destroys both runs without calling their completion
  // handlers, so ended stays 0. Release comes only afterwards, so the blocked handler can return.
  io.reset();
  release.set_value();
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(cloud_.seen().size(), 1u);
}

}  // namespace
}  // namespace wendrilo::lan::hub::testing
