/*
 * Drives the LAN client's probe and pair commands through the LanCommands shell against a FakeHub
 * serving the fixture's key, with direct checks of host validation, TLS server naming and the
 * shared runtime thread. A probe only handshakes and reports the key's pin and digits. A pair
 * posts the code, seals the returned credential with the client's sealer and saves it in the file
 * that file() names. Refusals still settle ok and carry a code in the value, and the storage tests
 * block or damage the file's .bad and .tmp siblings to show what a save then does.
 */
#include <pthread.h>

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "hub_fixture.h"
#include "lan/client/hub_address.h"
#include "lan/client/key_pin.h"
#include "lan/client/lan_client.h"
#include "lan/client/pairing.h"
#include "lan/client/pin_digits.h"
#include "lan/client/runtime.h"
#include "lan_shell.h"

namespace wendrilo::lan::client {
namespace {

using common::ordered_json;
using testing::FakeHub;
using testing::pin_of;
using testing::read_text;

// 253 characters is the longest host taken and 254 is refused; spaces, underscores, colons and
// non-ASCII letters are refused too, while "..." passes this check and is stopped later by
// server_name.
TEST(HubAddress, TakesOnlyShortAsciiNames) {
  const std::pair<std::string, bool> cases[] = {
      {"hub.local", true}, {"10.0.0.5", true},  {"...", true},       {"a", true},
      {"", false},         {"hub local", false}, {"hub_1", false},   {"::1", false},
      {"مركز", false},     {std::string(253, 'a'), true},            {std::string(254, 'a'), false},
  };
  for (const auto& [host, valid] : cases) EXPECT_EQ(is_valid_hub_host(host), valid) << host;
}

// A trailing dot is taken, but empty labels, a leading dot and a 64-character label, which is past
// the DNS limit of 63, give no server name.
TEST(HubAddress, NamesTheServerOnlyWhenItCanBeOne) {
  EXPECT_EQ(server_name("10.0.0.5")->is_ip, true);
  EXPECT_EQ(server_name("hub.local.")->is_ip, false);
  const std::string hosts[] = {"...", "hub..local", ".hub", std::string(64, 'a')};
  for (const auto& host : hosts) {
    EXPECT_EQ(server_name(host), std::nullopt) << host;
  }
}

TEST(LanRuntime, OneNamedThreadBuiltOnce) {
  // Each call returns the same object, so the runtime is built once.
  EXPECT_EQ(&lan_client_runtime(), &lan_client_runtime());
  auto name = boost::asio::co_spawn(lan_client_runtime(), []() -> boost::asio::awaitable<std::string> {
    char buffer[16] = {};
    // The coroutine runs on the runtime's own thread, so the name read is that thread's; a Linux
    // thread name holds at most 15 characters plus the terminator in 16 bytes.
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    co_return std::string(buffer);
  }(), boost::asio::use_future);
  EXPECT_EQ(name.get(), "wendrilo-lan-cl");
}

class ProbeAndPair : public testing::LanCommands {
 protected:
  // Settled ok is expected even for refusals, which come back as a value with a code rather than
  // as a failed call.
  ordered_json probe(const std::string& host, int port) {
    auto settled = call("wendrilo_lan_probe", {{"host", host}, {"port", port}});
    EXPECT_TRUE(settled.ok) << settled.value.dump();
    return settled.value;
  }
  // The default code is the one these tests treat as correct, while "00000000" stands in the
  // refusal case as a wrong one.
  ordered_json pair(int port, const std::string& fingerprint, const std::string& code = "12345678",
                    const std::string& host = "127.0.0.1") {
    auto settled = call("wendrilo_lan_pair", {{"host", host},
                                              {"port", port},
                                              {"code", code},
                                              {"deviceUid", "TILL-1"},
                                              {"fingerprint", fingerprint}});
    EXPECT_TRUE(settled.ok) << settled.value.dump();
    return settled.value;
  }
  // Parses the saved pairing file, so tests call it only after a pair has written that file.
  ordered_json stored() { return ordered_json::parse(read_text(file())); }

  // A fresh key for each test, served by every FakeHub the test starts so that pin_of matches what
  // the client sees.
  testing::Key key_ = testing::new_key();
};

TEST_F(ProbeAndPair, ProbeShowsTheKeysPinAndDigitsWithoutARequest) {
  // A name goes through the resolver, whose addresses are tried in turn.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    FakeHub hub(key_.get());
    const auto answer = probe(host, hub.port());
    EXPECT_EQ(answer["kind"], "probed") << host << answer.dump();
    EXPECT_EQ(answer["fingerprint"], pin_of(key_.get())) << host;
    EXPECT_EQ(answer["pinDigits"], *pin_digits(pin_of(key_.get()))) << host;
    hub.stop();
    // After stop, exactly one handshake and no HTTP request show that a probe ends at TLS.
    EXPECT_EQ(hub.handshakes(), 1) << host;
    EXPECT_TRUE(hub.received().empty()) << host;
  }
  // A probe stores nothing.
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(ProbeAndPair, ProbeRefusals) {
  const std::uint16_t closed = testing::closed_port();
  struct Case {
    std::string host;
    int port;
    const char* code;
  };
  // Port 0 and each malformed host are refused as invalid; only the well-formed host on a closed
  // port is reported unreachable.
  const Case cases[] = {
      {"127.0.0.1", 0, "lan_host_invalid"},
      {"", closed, "lan_host_invalid"},
      {"hub local", closed, "lan_host_invalid"},
      {std::string(254, 'a'), closed, "lan_host_invalid"},
      {"hub..local", closed, "lan_host_invalid"},
      {"127.0.0.1", closed, "lan_hub_unreachable"},
  };
  for (const auto& c : cases) {
    const auto answer = probe(c.host, c.port);
    EXPECT_EQ(answer["kind"], "refused") << c.host;
    EXPECT_EQ(answer["code"], c.code) << c.host;
    EXPECT_TRUE(answer["hubName"].is_null()) << c.host;
  }
  const auto unreachable = probe("127.0.0.1", closed);
  // The English text of the unreachable refusal contains a quoted dash.
  EXPECT_NE(unreachable["en"].get<std::string>().find("\"-\""), std::string::npos);
}

TEST_F(ProbeAndPair, ProbeGivesUpOnAServerThatNeverHandshakes) {
  // The kernel completes the connection; nothing ever answers the hello.
  const auto silent = testing::loopback_listener(1);
  EXPECT_EQ(probe("127.0.0.1", silent.port)["code"], "lan_hub_unreachable");
  ::close(silent.fd);
}

TEST_F(ProbeAndPair, PairingPostsTheCodeAndStoresTheCredentialSealed) {
  FakeHub hub(key_.get());
  const auto answer = pair(hub.port(), pin_of(key_.get()));
  ASSERT_EQ(answer["kind"], "paired") << answer.dump();
  EXPECT_EQ(answer["hub"]["hubName"], "Front Hub");
  EXPECT_EQ(answer["hub"]["fingerprint"], pin_of(key_.get()));
  EXPECT_EQ(answer["hub"]["deviceUid"], "TILL-1");
  EXPECT_GT(answer["hub"]["pairedAt"].get<std::int64_t>(), 1700000000);

  const auto requests = hub.received();
  ASSERT_EQ(requests.size(), 1u);
  // The request line comes first, then lower-case content-type and accept headers in that order,
  // and the body is compact JSON with code before deviceUid.
  EXPECT_TRUE(requests[0].head.starts_with("POST /api/lan/pair HTTP/1.1\r\n")) << requests[0].head;
  EXPECT_NE(requests[0].head.find("content-type: application/json\r\naccept: application/json\r\n"),
            std::string::npos)
      << requests[0].head;
  EXPECT_EQ(requests[0].body, R"({"code":"12345678","deviceUid":"TILL-1"})");

  const std::string text = read_text(file());
  // The plain credential text never appears in the saved file.
  EXPECT_EQ(text.find(FakeHub::kCredential), std::string::npos);
  const auto entry = stored().at(0);
  const std::string sealed = entry["sealed"];
  std::vector<std::uint8_t> blob;
  // Turns the sealed hex back into bytes two characters at a time, so "0aff" gives 0x0a then 0xff.
  for (std::size_t at = 0; at + 1 < sealed.size(); at += 2) {
    blob.push_back(static_cast<std::uint8_t>(std::stoi(sealed.substr(at, 2), nullptr, 16)));
  }
  // Opens the blob with the same sealer the client sealed it with, showing that the stored entry
  // round-trips to the hub's credential.
  auto opened = shell_->handle().state<LanClient>()->sealer().unseal(blob);
  ASSERT_TRUE(opened);
  EXPECT_EQ(std::string(opened->begin(), opened->end()), FakeHub::kCredential);
}

TEST_F(ProbeAndPair, PairingRefusalsStoreNothing) {
  FakeHub hub(key_.get());
  auto other = testing::new_key("P-384");
  struct Case {
    const char* name;
    std::string fingerprint;
    std::string code;
    const char* refusal;
    std::optional<std::string> hub_name;
  };
  const Case cases[] = {
      {"wrong code", pin_of(key_.get()), "00000000", "lan_pairing_refused", std::nullopt},
      {"key changed", pin_of(other.get()), "12345678", "lan_pin_mismatch", "127.0.0.1"},
      {"not a pin", "abc", "12345678", "lan_host_invalid", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto answer = pair(hub.port(), c.fingerprint, c.code);
    EXPECT_EQ(answer["code"], c.refusal) << c.name;
    EXPECT_EQ(answer["hubName"], c.hub_name ? ordered_json(*c.hub_name) : ordered_json(nullptr)) << c.name;
  }
  // Only the wrong code reached the hub.
  EXPECT_EQ(hub.received().size(), 1u);
  // No refusal, the hub's own included, writes the pairing file.
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_EQ(pair(testing::closed_port(), pin_of(key_.get()))["code"], "lan_hub_unreachable");
}

TEST_F(ProbeAndPair, ANonGrantIsARefusal) {
  // A non-string credential, a body that is not an object and text that is not JSON are refusals,
  // yet an empty credential string still pairs.
  const std::pair<std::string, const char*> cases[] = {
      {R"({"credential":7})", "lan_pairing_refused"},
      {R"(["credential"])", "lan_pairing_refused"},
      {"not json", "lan_pairing_refused"},
      {R"({"credential":""})", "paired"},
  };
  for (const auto& [body, kind] : cases) {
    FakeHub hub(key_.get(), "12345678", body);
    const auto answer = pair(hub.port(), pin_of(key_.get()));
    // Refusals carry a code and a pairing does not, so this one expression compares either kind.
    EXPECT_EQ(answer.contains("code") ? answer["code"] : answer["kind"], kind) << body;
  }
  // Without a hub name the host stands in.
  EXPECT_EQ(stored().at(0)["hubName"], "127.0.0.1");
}

TEST_F(ProbeAndPair, AnAnswerLongerThanTheLimitIsARefusalAndStoresNothing) {
  // The credential alone is kPairingAnswerLimit characters long, so with its JSON wrapping the
  // body is over the limit.
  const std::string too_long = R"({"credential":")" + std::string(kPairingAnswerLimit, 'c') + R"("})";
  FakeHub hub(key_.get(), "12345678", too_long);
  const auto answer = pair(hub.port(), pin_of(key_.get()));
  EXPECT_EQ(answer["code"], "lan_pairing_refused") << answer.dump().substr(0, 200);
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(ProbeAndPair, AFileThatDoesNotReadIsKeptAsABadCopyBeforeASaveReplacesIt) {
  FakeHub hub(key_.get());
  ASSERT_EQ(pair(hub.port(), pin_of(key_.get()))["kind"], "paired");
  // A good pairing and a malformed entry: the file reads as none.
  std::string damaged = read_text(file());
  // Adds a second, host-only entry just before the last character of the saved list.
  damaged.insert(damaged.size() - 1, R"(,{"host":"x"})");
  const auto bad = file().string() + ".bad";
  {
    // Where the copy cannot be made, the file is not replaced.
    std::filesystem::create_directory(bad);
    // Writes the damaged text over the good file before the blocked attempt.
    std::ofstream(file(), std::ios::binary) << damaged;
    EXPECT_EQ(pair(hub.port(), pin_of(key_.get()))["code"], "lan_pair_storage_failed");
    EXPECT_EQ(read_text(file()), damaged);
    std::filesystem::remove(bad);
  }
  // With the folder removed, the save copies the unreadable file to .bad and then writes a list
  // that holds only the new pairing.
  ASSERT_EQ(pair(hub.port(), pin_of(key_.get()))["kind"], "paired");
  EXPECT_EQ(read_text(bad), damaged);
  EXPECT_EQ(stored().size(), 1u);
  // A file that reads leaves the kept copy alone.
  ASSERT_EQ(pair(hub.port(), pin_of(key_.get()))["kind"], "paired");
  EXPECT_EQ(read_text(bad), damaged);
}

TEST_F(ProbeAndPair, RepairingReplacesOnlyTheSameAddress) {
  FakeHub first(key_.get());
  FakeHub second(key_.get());
  ASSERT_EQ(pair(first.port(), pin_of(key_.get()))["kind"], "paired");
  ASSERT_EQ(pair(second.port(), pin_of(key_.get()))["kind"], "paired");
  const std::string before = stored().at(0)["sealed"];
  ASSERT_EQ(pair(first.port(), pin_of(key_.get()))["kind"], "paired");
  const auto list = stored();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["port"], second.port());
  // Re-pairing the first address drops its old entry and appends the new one, so it now follows
  // the second, and its sealed value differs from before.
  EXPECT_EQ(list[1]["port"], first.port());
  EXPECT_NE(list[1]["sealed"], before);
}

TEST_F(ProbeAndPair, AFailedSaveKeepsThePreviousFile) {
  FakeHub hub(key_.get());
  ASSERT_EQ(pair(hub.port(), pin_of(key_.get()))["kind"], "paired");
  const std::string before = read_text(file());
  // The temporary sibling cannot be created where a folder stands.
  std::filesystem::create_directory(file().string() + ".tmp");
  const auto answer = pair(hub.port(), pin_of(key_.get()));
  EXPECT_EQ(answer["code"], "lan_pair_storage_failed");
  // A storage failure names no hub, and the earlier file stays unchanged byte for byte.
  EXPECT_TRUE(answer["hubName"].is_null());
  EXPECT_EQ(read_text(file()), before);
}

}  // namespace
}  // namespace wendrilo::lan::client
