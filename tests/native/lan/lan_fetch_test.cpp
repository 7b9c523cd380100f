// "wendrilo_lan_fetch" as the page calls it, against the test hub.
#include <fstream>
#include <mutex>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "hub_fixture.h"
#include "lan/client/fetch.h"
#include "lan/client/lan_client.h"
#include "lan_shell.h"

namespace wendrilo::lan::client {
namespace {

using common::ordered_json;
using testing::FakeHub;
using testing::Received;
using testing::pin_of;
using testing::read_text;

constexpr const char* kHubName = "Front Hub";

// Builds a complete HTTP/1.1 answer with a placeholder reason phrase; head_lines must end each
// line with CRLF. content-length is taken from body.size(), so the body given here is exactly what
// the hub declares.
std::string http_answer(int status, const std::string& head_lines, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + head_lines + "content-length: " +
         std::to_string(body.size()) + "\r\nconnection: close\r\n\r\n" + body;
}

// Headers as the page sends them: [name, value] arrays.
ordered_json pairs(const std::vector<std::pair<std::string, std::string>>& headers) {
  // Each header becomes a two-element array, which is the shape the command's argument checking
  // expects.
  ordered_json list = ordered_json::array();
  for (const auto& [name, value] : headers) list.push_back(ordered_json::array({name, value}));
  return list;
}

std::string json_answer(int status, const std::string& body) {
  // Only the content type is added; the status and body are whatever the case gives.
  return http_answer(status, "content-type: application/json\r\n", body);
}

// A till paired with a test hub whose answers to anything but pairing come
// from `answer_` (200 "{}" unless a test sets it).
class LanFetch : public testing::LanCommands {
 protected:
  // Pairs with the code the FakeHub was built with and the pin of its own key, so the stored
  // fingerprint matches the hub's key.
  void SetUp() override {
    const auto paired = call("wendrilo_lan_pair", {{"host", "127.0.0.1"},
                                                    {"port", hub_.port()},
                                                    {"code", "12345678"},
                                                    {"deviceUid", "TILL-1"},
                                                    {"fingerprint", pin_of(key_.get())}});
    ASSERT_EQ(paired.value["kind"], "paired") << paired.value.dump();
  }

  ordered_json fetch(ordered_json args) {
    // Defaults for every required argument; a test only names the ones it changes.
    ordered_json full{{"host", "127.0.0.1"}, {"port", hub_.port()}, {"method", "GET"}, {"path", "/api/sync/pull"},
                      {"headers", ordered_json::array()}};
    // Keys in args overwrite the defaults, so fetch({{"port", 0}}) changes only the port.
    for (const auto& [key, value] : args.items()) full[key] = value;
    auto settled = call("wendrilo_lan_fetch", full);
    EXPECT_TRUE(settled.ok) << settled.value.dump();
    return settled.value;
  }
  ordered_json fetch() { return fetch(ordered_json::object()); }

  // The request the hub read last.
  Received last() {
    auto received = hub_.received();
    // An empty Received stands for "nothing read yet", so tests can read head and body without
    // checking for emptiness.
    return received.empty() ? Received{} : received.back();
  }

  void answer_with(std::string answer) {
    // The hub's answer callback reads answer_ under the same lock, so a test may change the answer
    // while the hub serves.
    std::lock_guard held(answer_lock_);
    answer_ = std::move(answer);
  }

  // The device uid appears in the file only while the pairing is saved, so this tells whether it
  // has been forgotten.
  bool stored() { return read_text(file()).find("TILL-1") != std::string::npos; }

  // key_, answer_lock_ and answer_ are declared before hub_ because hub_'s initialiser uses key_
  // and its callback uses the lock and the answer.
  testing::Key key_ = testing::new_key();
  std::mutex answer_lock_;
  std::string answer_ = json_answer(200, "{}");
  FakeHub hub_{key_.get(), "12345678", "", [this](const Received&) {
                 std::lock_guard held(answer_lock_);
                 return answer_;
               }};
};

TEST_F(LanFetch, OnlyAllowedHeadersGoWithTheTillsIdentity) {
  struct Case {
    const char* name;
    ordered_json headers;
    std::vector<std::string> sent;
    std::vector<std::string> not_sent;
  };
  // The pairing header sent must carry the stored credential; a value the page sends under that
  // name is dropped.
  const std::string pairing = std::string("X-Wendrilo-Pairing: ") + FakeHub::kCredential + "\r\n";
  const Case cases[] = {
      {"allowed and dropped",
       pairs({{"Cookie", "a=1"}, {"X-Wendrilo-Pairing", "forged"}, {"Authorization", "Bearer t"}, {"accept", "*/*"},
              {"Content-Type", "application/json"}}),
       {"\r\nAuthorization: Bearer t\r\naccept: */*\r\nContent-Type: application/json\r\nx-device-id: TILL-1\r\n" +
        pairing},
       {"Cookie", "forged"}},
      {"the caller's device id",
       pairs({{"X-Device-Id", "OTHER"}}),
       {"\r\nX-Device-Id: OTHER\r\n" + pairing},
       {"TILL-1"}},
      {"a repeated name is sent repeatedly", pairs({{"accept", "a"}, {"ACCEPT", "b"}}),
       {"\r\naccept: a\r\nACCEPT: b\r\n"}, {}},
  };
  for (const auto& c : cases) {
    const auto answer = fetch({{"headers", c.headers}});
    EXPECT_EQ(answer["kind"], "response") << c.name << answer.dump();
    const std::string head = last().head;
    for (const auto& text : c.sent) EXPECT_NE(head.find(text), std::string::npos) << c.name << "\n" << head;
    for (const auto& text : c.not_sent) EXPECT_EQ(head.find(text), std::string::npos) << c.name << "\n" << head;
    // The till's own User-Agent is present whatever headers the page sends.
    EXPECT_NE(head.find("\r\nUser-Agent: wendrilo-till\r\n"), std::string::npos) << head;
  }
}

TEST_F(LanFetch, AddressesAndPathsThatCannotBeAHubsAreRefusedBeforeAnythingIsSent) {
  const std::size_t before = hub_.received().size();
  // A path without a leading slash, an empty path, a space or line breaks in the path, port 0, and
  // a host that is empty or contains a space.
  const ordered_json cases[] = {
      {{"path", "api/sync/pull"}}, {{"path", ""}},         {{"path", "/a b"}},      {{"path", "/a\r\nX: y"}},
      {{"path", "/a\nb"}},         {{"port", 0}},          {{"host", "hub local"}}, {{"host", ""}},
  };
  for (const auto& args : cases) {
    const auto answer = fetch(args);
    EXPECT_EQ(answer["code"], "lan_host_invalid") << args.dump();
    // No hub is known for an address this malformed, so hubName stays null.
    EXPECT_TRUE(answer["hubName"].is_null()) << args.dump();
  }
  // No request reached the hub for any of these cases.
  EXPECT_EQ(hub_.received().size(), before);
  // Refusing a malformed address keeps the stored pairing.
  EXPECT_TRUE(stored());
}

TEST_F(LanFetch, TheMethodIsSentAsGivenAndTheTargetAsTheUrlStandardReadsIt) {
  struct Case {
    std::string method;
    std::string path;
    std::string request_line;
  };
  // The method keeps its case, and unknown methods are allowed. In the third path the tab is
  // removed, the quotes in the query are percent-encoded, the "/../" in the query is kept, and the
  // fragment is dropped. In the fourth, the non-ASCII bytes and {}^` are encoded while | is left
  // as is.
  const Case cases[] = {
      {"get", "/api/sync/pull", "get /api/sync/pull HTTP/1.1"},
      {"PURGE", "/x", "PURGE /x HTTP/1.1"},
      {"POST", "/a/b/c\t?q='x\"/../#frag", "POST /a/b/c?q=%27x%22/../ HTTP/1.1"},
      {"GET", "/\xD8\xA7{}^`|", "GET /%D8%A7%7B%7D%5E%60| HTTP/1.1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fetch({{"method", c.method}, {"path", c.path}})["kind"], "response") << c.method;
    EXPECT_TRUE(last().head.starts_with(c.request_line + "\r\n")) << last().head;
    // The Host header carries the host and port exactly as the page gave them.
    EXPECT_NE(last().head.find("\r\nHost: 127.0.0.1:" + std::to_string(hub_.port()) + "\r\n"), std::string::npos);
  }
  const std::size_t before = hub_.received().size();
  // An empty method, a method containing a space, or a method with a non-ASCII byte cannot form a
  // request line, so the send fails before anything is written.
  for (const char* method : {"", "GET /x", "G\xC3\xA9T"}) {
    const auto answer = fetch({{"method", method}});
    EXPECT_EQ(answer["code"], "lan_hub_unreachable") << method;
    // Unlike an invalid address, a failed send names the paired hub.
    EXPECT_EQ(answer["hubName"], kHubName) << method;
  }
  // A header HTTP cannot carry fails the send the same way.
  EXPECT_EQ(fetch({{"headers", pairs({{"accept", "a\r\nX-Injected: 1"}})}})["code"], "lan_hub_unreachable");
  // None of the failed sends reached the hub.
  EXPECT_EQ(hub_.received().size(), before);
}

TEST_F(LanFetch, TheBodyGoesAsGiven) {
  // A body string, an empty string, and no body at all.
  const ordered_json cases[] = {"{\"events\":[]}", "", nullptr};
  for (const auto& body : cases) {
    fetch({{"method", "POST"}, {"body", body}});
    EXPECT_EQ(last().body, body.is_null() ? "" : body.get<std::string>());
    // Content-Length is present for any given body, including "", and absent only when the body is
    // null.
    EXPECT_EQ(last().head.find("Content-Length") != std::string::npos, !body.is_null()) << last().head;
  }
}

TEST_F(LanFetch, EveryAnswerOfTheHubIsAResponse) {
  struct Case {
    const char* name;
    std::string answer;
    int status;
    ordered_json content_type;
    std::string body;
  };
  // A missing content type is reported as null. The charset label is matched without regard to
  // quotes or letter case, an unknown label falls back to UTF-8, and a UTF-8 byte-order mark wins
  // over the label and is removed. Each invalid UTF-8 byte becomes U+FFFD, encoded EF BF BD. A
  // content type with a non-ASCII byte is reported as null, yet the body is still decoded by its
  // label. A body cut short of its content-length comes back as "".
  const Case cases[] = {
      {"a redirect is not followed", http_answer(302, "location: /elsewhere\r\n", ""), 302, nullptr, ""},
      {"a hub refusal", json_answer(403, R"({"message":"lan_hub_device_mismatch"})"), 403, "application/json",
       R"({"message":"lan_hub_device_mismatch"})"},
      {"windows-1256", http_answer(200, "content-type: text/plain; charset=windows-1256\r\n", "\xC7\xE1"), 200,
       "text/plain; charset=windows-1256", "ال"},
      {"a label in quotes and capitals",
       http_answer(200, "content-type: text/plain;charset=\"CP1256\"\r\n", "\xC7\xE1"), 200,
       "text/plain;charset=\"CP1256\"", "ال"},
      {"an unknown label reads as UTF-8", http_answer(200, "content-type: text/plain; charset=klingon\r\n", "ال"),
       200, "text/plain; charset=klingon", "ال"},
      {"a byte-order mark beats the label",
       http_answer(200, "content-type: text/plain; charset=windows-1256\r\n", "\xEF\xBB\xBFال"), 200,
       "text/plain; charset=windows-1256", "ال"},
      {"malformed UTF-8", json_answer(200, "a\xFF\xC3"), 200, "application/json", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a content type that is not visible ASCII",
       http_answer(200, "content-type: text/plain; charset=windows-1256; x=\xE9\r\n", "\xC7"), 200, nullptr, "ا"},
      {"a body that breaks off", "HTTP/1.1 200 OK\r\ncontent-type: text/plain\r\ncontent-length: 100\r\n\r\nshort",
       200, "text/plain", ""},
  };
  for (const auto& c : cases) {
    answer_with(c.answer);
    const auto answer = fetch();
    EXPECT_EQ(answer["kind"], "response") << c.name << answer.dump();
    EXPECT_EQ(answer["status"], c.status) << c.name;
    EXPECT_EQ(answer["contentType"], c.content_type) << c.name;
    EXPECT_EQ(answer["body"], c.body) << c.name;
    EXPECT_EQ(answer["pairingForgotten"], false) << c.name;
  }
  // Nine cases plus the pairing request sent in SetUp gives ten requests read by the hub.
  EXPECT_EQ(hub_.received().size(), std::size(cases) + 1);
  // No ordinary answer, not even a 403 refusal, forgets the pairing.
  EXPECT_TRUE(stored());
}

TEST_F(LanFetch, AnAnswerLongerThanTheLimitComesWithAnEmptyBodyAndIsNotReadOn) {
  struct Case {
    const char* name;
    std::string answer;
    std::size_t most_taken;
  };
  const std::size_t limit = kFetchAnswerLimit;
  // 120 chunks of 0x100000 bytes, that is 1 << 20 or 1 MiB each, give about 120 MiB with no
  // declared length.
  std::string chunked = "HTTP/1.1 200 OK\r\ncontent-type: text/plain\r\ntransfer-encoding: chunked\r\n\r\n";
  const std::string piece(1 << 20, 'a');
  for (int i = 0; i < 120; ++i) chunked += "100000\r\n" + piece + "\r\n";
  chunked += "0\r\n\r\n";
  // The kernel's buffers on both sides hold some of what the client never reads.
  constexpr std::size_t kBuffered = std::size_t{40} << 20;
  const Case cases[] = {
      {"declared", http_answer(200, "content-type: text/plain\r\n", std::string(limit + (1 << 20), 'a')), kBuffered},
      {"chunked", chunked, limit + kBuffered},
  };
  for (const auto& c : cases) {
    answer_with(c.answer);
    // sent() is a running total of bytes the hub wrote, so the difference covers only this case.
    const std::size_t before = hub_.sent();
    const auto answer = fetch();
    EXPECT_EQ(answer["status"], 200) << c.name;
    EXPECT_EQ(answer["contentType"], "text/plain") << c.name;
    EXPECT_EQ(answer["body"], "") << c.name;
    // The hub has moved on to its next connection once that one answered.
    answer_with(json_answer(200, "{}"));
    fetch();
    // Measured after the follow-up fetch, once the hub has stopped writing the large answer; the
    // follow-up answer itself is tiny.
    EXPECT_LT(hub_.sent() - before, c.most_taken) << c.name;
  }
}

TEST_F(LanFetch, AHubWithAnotherKeyIsRefusedAndThePairingKept) {
  auto other = testing::new_key();
  std::string text = read_text(file());
  const std::string pin = pin_of(key_.get());
  // Swaps the stored pin for another key's pin, so the hub's real key no longer matches.
  text.replace(text.find(pin), pin.size(), pin_of(other.get()));
  std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
  const std::size_t before = hub_.received().size();
  const auto answer = fetch();
  EXPECT_EQ(answer["code"], "lan_pin_mismatch");
  EXPECT_EQ(answer["hubName"], kHubName);
  // The key check happens before any request is written, and the file stays as edited.
  EXPECT_EQ(hub_.received().size(), before);
  EXPECT_EQ(read_text(file()), text);
}

TEST_F(LanFetch, OnlyTheTwoGoneAnswersForgetThePairing) {
  struct Case {
    int status;
    std::string body;
    bool forgotten;
  };
  // Only a 401 whose JSON object has the string message "device_revoked", and a 503 whose message
  // is "lan_hub_pairing_unknown", forget the pairing. A wrong status, a non-object body, a
  // non-string message or invalid JSON keep it. The last case shows that key order inside the body
  // does not matter.
  const Case cases[] = {
      {401, R"({"message":"invalid_token"})", false},
      {503, R"({"message":"lan_hub_offline","detail":"x","detailAr":"y"})", false},
      {403, R"({"message":"device_revoked"})", false},
      {503, R"({"message":"device_revoked"})", false},
      {401, R"(["device_revoked"])", false},
      {401, R"({"message":{"text":"device_revoked"}})", false},
      {401, R"({"message":"device_revoked")", false},
      {401, R"({"message":"device_revoked"})", true},
      {503, R"({"detail":"x","detailAr":"y","message":"lan_hub_pairing_unknown"})", true},
  };
  for (const auto& c : cases) {
    answer_with(json_answer(c.status, c.body));
    const auto answer = fetch();
    EXPECT_EQ(answer["kind"], "response") << c.body;
    EXPECT_EQ(answer["status"], c.status) << c.body;
    // The body is passed through unchanged even when the pairing is forgotten.
    EXPECT_EQ(answer["body"], c.body);
    EXPECT_EQ(answer["pairingForgotten"], c.forgotten) << c.status << c.body;
    EXPECT_EQ(stored(), !c.forgotten) << c.status << c.body;
    if (!c.forgotten) continue;
    const auto next = fetch();
    EXPECT_EQ(next["code"], "lan_not_paired");
    // After forgetting, the refusal names the address because no stored hub name remains.
    EXPECT_EQ(next["hubName"], "127.0.0.1");
    // Pairs again so the next case starts from a saved pairing.
    SetUp();
  }
}

TEST_F(LanFetch, ACredentialThatNoLongerOpensForgetsThePairing) {
  const auto sealer = shell_->handle().state<LanClient>();
  // Seals bytes that are not valid UTF-8 text, giving a credential that opens but cannot be used
  // as text.
  auto not_text = sealer->sealer().seal(std::vector<std::uint8_t>{0xFF, 0xFE});
  ASSERT_TRUE(not_text);
  std::string not_text_hex;
  // Hex-encodes each byte as two lowercase digits, the form the file stores.
  for (auto byte : *not_text) not_text_hex += fmt::format("{:02x}", byte);
  // A value that does not open, an odd length, non-hex digits, an empty string, and the sealed
  // non-text.
  const std::string cases[] = {"00ff", "abc", "zz", "", not_text_hex};
  for (const auto& sealed : cases) {
    std::string text = read_text(file());
    // 10 is the length of "sealed":" (quote, six letters, quote, colon, quote), so at is the start
    // of the stored value.
    const auto at = text.find(R"("sealed":")") + 10;
    text.replace(at, text.find('"', at) - at, sealed);
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
    const std::size_t before = hub_.received().size();
    const auto answer = fetch();
    EXPECT_EQ(answer["code"], "lan_not_paired") << sealed;
    EXPECT_EQ(answer["hubName"], "127.0.0.1") << sealed;
    // A credential that cannot be used forgets every pairing, leaving an empty array, and nothing
    // is sent.
    EXPECT_EQ(read_text(file()), "[]") << sealed;
    EXPECT_EQ(hub_.received().size(), before);
    // Pairs again so the next case edits a fresh file.
    SetUp();
  }
}

TEST_F(LanFetch, AnAddressThatIsNotPairedIsRefusedNamingIt) {
  const auto answer = fetch({{"host", "localhost"}});
  EXPECT_EQ(answer["code"], "lan_not_paired");
  EXPECT_EQ(answer["hubName"], "localhost");
  // Pairings are kept per host and port, so the paired host on another port is not paired.
  EXPECT_EQ(fetch({{"port", testing::closed_port()}})["code"], "lan_not_paired");
}

TEST_F(LanFetch, ArgumentsOfTheWrongShapeAreRejectedByTheShell) {
  struct Case {
    const char* key;
    ordered_json value;
    std::string detail;
  };
  // The shell checks argument shapes before the command runs; each case changes one key and
  // expects its exact message.
  const Case shapes[] = {
      {"headers", ordered_json{{"accept", "a"}}, "invalid type: map, expected a sequence"},
      {"headers", ordered_json::array({"accept"}), "invalid type: string \"accept\", expected a tuple of size 2"},
      {"headers", ordered_json::array({ordered_json::array({"a", "b", "c"})}),
       "invalid length 3, expected a tuple of size 2"},
      {"headers", ordered_json::array({ordered_json::array({"a", 1})}), "invalid type: integer `1`, expected a string"},
      {"body", 7, "invalid type: integer `7`, expected a string"},
      {"method", nullptr, "invalid type: null, expected a string"},
      {"port", 65536, "invalid value: integer `65536`, expected u16"},
  };
  for (const auto& c : shapes) {
    ordered_json args{{"host", "127.0.0.1"}, {"port", hub_.port()}, {"method", "GET"}, {"path", "/x"},
                      {"headers", ordered_json::array()}};
    args[c.key] = c.value;
    const auto settled = call("wendrilo_lan_fetch", args);
    // A shape error fails the call itself, unlike a refusal, which settles ok.
    EXPECT_FALSE(settled.ok) << c.key;
    EXPECT_EQ(settled.value, "invalid args `" + std::string(c.key) + "` for command `wendrilo_lan_fetch`: " + c.detail);
  }
  ordered_json missing{{"host", "127.0.0.1"}, {"port", hub_.port()}, {"method", "GET"}, {"path", "/x"}};
  // headers is required even though it may be empty.
  EXPECT_EQ(call("wendrilo_lan_fetch", missing).value,
            "invalid args `headers` for command `wendrilo_lan_fetch`: command wendrilo_lan_fetch missing required key "
            "headers");
}

}  // namespace
}  // namespace wendrilo::lan::client
