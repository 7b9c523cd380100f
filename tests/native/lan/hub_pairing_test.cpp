/*
 * Tests the hub's LAN pairing flow against a fixture state with a scripted random source and a
 * clock that moves only when told. A window is opened with open_pairing_window and fed requests
 * through handle_pair. Granted credentials are then checked with authenticate_device after the
 * tenant token is proven. Tests inspect both the pairings file on disk and the in-memory records,
 * and use restart() to show what survives a reload. Every refusal shares one 403 body, so the
 * attempt helper tells refusals apart by the single line each one logs to stderr.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

#include "common/hex.h"
#include "device/digest.h"
#include "hub_state_fixture.h"
#include "lan/hub/authenticate.h"
#include "lan/hub/handle_pair.h"
#include "lan/hub/pairing_control.h"
#include "lan/hub/token_proving.h"

namespace wendrilo::lan::hub {
namespace {

using device::testing::read_bytes;
using device::testing::write_bytes;
using std::chrono::seconds;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

constexpr std::string_view kDevice = "01HZX3ABCDEFGHJKMNPQRSTVWX";
constexpr std::string_view kOther = "01HZX3ABCDEFGHJKMNPQRSTVWY";

// Builds a pair request body with device defaulting to kDevice; the code is passed unchanged so
// tests can send padded or wrong codes.
std::string body(std::string_view code, std::string_view device = kDevice) {
  return common::dump_json(common::json{{"code", code}, {"deviceUid", device}});
}

// Reads the whole file as text so the saved JSON can be compared exactly.
std::string text_of(const std::filesystem::path& path) {
  const auto bytes = read_bytes(path);
  return {bytes.begin(), bytes.end()};
}

// Fixture over the hub state test base: fake_ scripts random bytes, moves the clock and can make
// randomness fail, and state_ is the hub state every call shares.
class HubPairing : public testing::HubStateTest {
 protected:
  // Opens a window whose code is 00000042.
  void open_window() {
    // The next open_pairing_window consumes these four bytes; the code test below shows they are
    // read as one big-endian number, here 42.
    fake_.scripted.push_back({0x00, 0x00, 0x00, 0x2A});
    auto opened = open_pairing_window(*state_);
    ASSERT_TRUE(opened.has_value());
    ASSERT_EQ(opened->code, "00000042");
  }
  // The refusal reason the attempt logged, or the credential of a 200.
  std::string attempt(const std::string& request) {
    // Stderr is captured around the single call, so the returned text is exactly that attempt's
    // log, or empty when it logged nothing.
    CaptureStderr();
    const auto answer = handle_pair(*state_, request);
    const std::string logged = GetCapturedStderr();
    // A grant returns before the refusal checks and is prefixed, so callers can test it with
    // starts_with or strip it with substr(7).
    if (answer.status == 200) return "paired:" + common::json::parse(answer.body)["credential"].get<std::string>();
    // Every refusal, whatever its reason, must carry the same body and a 403, so the reason shows
    // only in the log.
    EXPECT_EQ(answer.body, pairing_refused_answer().body);
    EXPECT_EQ(answer.status, 403u);
    return logged;
  }
  // Whether a request with this credential authenticates as the device.
  std::expected<std::string, const HubRefusal*> authenticate(const std::string& credential) {
    const std::string token = "h.eyJ0ZW4iOiJUMSJ9.s";  // {"ten":"T1"}
    // The bearer token is proven first so authenticate_device is judged on the pairing credential
    // alone; a kPairingUnknown error then means the credential was rejected, not the token.
    prove_token(*state_, token);
    return authenticate_device(*state_,
                               request_credentials({{"Authorization", "Bearer " + token}, {"X-Wendrilo-Pairing", credential}}));
  }
};

// Worked: 0xFFFFFFFF is 4294967295, and 4294967295 mod 100000000 is 94967295; 0x0000002A is 42,
// zero-padded to eight digits.
TEST(HubPairingCode, FourRandomBytesModuloOneHundredMillion) {
  const std::uint8_t small[4] = {0x00, 0x00, 0x00, 0x2A};
  const std::uint8_t large[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(pairing_code(small), "00000042");
  EXPECT_EQ(pairing_code(large), "94967295");
}

TEST_F(HubPairing, OpeningAnswersCodeLifetimePinAndName) {
  fake_.scripted.push_back({0xFF, 0xFF, 0xFF, 0xFF});
  auto opened = open_pairing_window(*state_);
  ASSERT_TRUE(opened.has_value());
  // The opened JSON carries a 300-second lifetime, the state's pin as fingerprint and the hub
  // name; pinDigits is compared as a fixed expected string.
  EXPECT_EQ(common::dump_json(pairing_opened_json(*opened)),
            R"({"code":"94967295","expiresInSeconds":300,"fingerprint":")" + state_->pin +
                R"(","pinDigits":"3735 4663 9286 4679 1596 0416","hubName":"TILL1"})");
  EXPECT_TRUE(pairing_open(*state_));
  // Advancing exactly 300 seconds already closes the window, so the deadline itself counts as
  // past.
  fake_.advance(seconds(300));
  EXPECT_FALSE(pairing_open(*state_));

  // With the random source failing, no window opens and no code is produced.
  fake_.random_fails = true;
  EXPECT_FALSE(open_pairing_window(*state_).has_value());
}

TEST_F(HubPairing, PairsWithTheTrimmedCodeAndKeepsOnlyTheCredentialsHash) {
  open_window();
  // The code is sent with a leading and a trailing space, so a grant here shows the hub trims it
  // before comparing.
  const auto answer = handle_pair(*state_, body(" 00000042 "));
  ASSERT_EQ(answer.status, 200u) << answer.body;
  EXPECT_EQ(answer.headers.size(), 2u);
  const auto granted = common::json::parse(answer.body);
  const std::string credential = granted["credential"];
  // The credential has 43 characters, all from the URL-safe base64 alphabet without padding.
  EXPECT_EQ(credential.size(), 43u);
  EXPECT_EQ(credential.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_EQ(answer.body, common::dump_json(common::json{
                             {"credential", credential}, {"deviceUid", kDevice}, {"hubName", "TILL1"}}));
  // The expected file entry holds the lowercase hex SHA-256 of the credential rather than the
  // credential itself.
  const std::string hash = common::hex_text(device::sha256({device::bytes_of(credential)}), common::HexLetters::lower);
  EXPECT_EQ(text_of(pairings_file()),
            R"([{"deviceUid":")" + std::string(kDevice) + R"(","credentialHash":")" + hash + R"(","pairedAt":1760000000}])");
  EXPECT_EQ(text_of(pairings_file()).find(credential), std::string::npos);
  // The granted credential authenticates as kDevice, so the stored hash is what the hub checks
  // against.
  EXPECT_EQ(authenticate(credential), std::string(kDevice));
  // The window admitted its one pairing.
  EXPECT_EQ(attempt(body("00000042", kOther)), "[wendrilo] LAN pairing refused (no window)\n");
}

TEST_F(HubPairing, RefusalsLogTheirReason) {
  // Each step pairs a request with the exact log line expected, or "paired" for any grant.
  struct Step {
    std::string request;
    std::string logged;  // or "paired"
  };
  auto run = [&](const std::vector<Step>& steps) {
    for (const auto& step : steps) {
      const std::string outcome = attempt(step.request);
      // Grants are folded to "paired" because the credential differs on every run.
      EXPECT_EQ(outcome.starts_with("paired:") ? "paired" : outcome, step.logged) << step.request;
    }
  };
  const std::string wrong = "[wendrilo] LAN pairing refused (wrong code)\n";
  // Five wrong codes burn the window; the right one then finds none.
  open_window();
  // Only four failures log "wrong code"; the fifth burns the window and logs that instead, and the
  // right code afterwards finds no window at all.
  run({{body("1"), wrong}, {body("2"), wrong}, {body("3"), wrong}, {body("4"), wrong},
       {body("5"), "[wendrilo] LAN pairing refused (window burned)\n"},
       {body("00000042"), "[wendrilo] LAN pairing refused (no window)\n"}});
  // A bad device id neither closes the window nor counts as a failure.
  open_window();
  // After four wrong codes, a lowercase id and an id with an extra character are refused as bad
  // devices, yet the right code then pairs; a fifth counted failure would have burned the window
  // instead.
  run({{body("1"), wrong}, {body("2"), wrong}, {body("3"), wrong}, {body("4"), wrong},
       {body("00000042", "01hzx3abcdefghjkmnpqrstvwx"), "[wendrilo] LAN pairing refused (bad device)\n"},
       {body("00000042", std::string(kDevice) + "Z"), "[wendrilo] LAN pairing refused (bad device)\n"},
       {body("00000042"), "paired"}});
  // A window past its deadline is closed by the attempt that finds it.
  open_window();
  // Moving exactly 300 seconds puts the window at its deadline.
  fake_.advance(seconds(300));
  run({{body("00000042"), "[wendrilo] LAN pairing refused (expired)\n"},
       {body("00000042"), "[wendrilo] LAN pairing refused (no window)\n"}});
  // Opening again replaces the window and its failures.
  open_window();
  // Four failures on this window, one short of burning it.
  run({{body("1"), wrong}, {body("2"), wrong}, {body("3"), wrong}, {body("4"), wrong}});
  // The reopened window's code comes from these bytes, 00000007.
  fake_.scripted.push_back({0x00, 0x00, 0x00, 0x07});
  ASSERT_TRUE(open_pairing_window(*state_).has_value());
  // The old code is now simply wrong, and it logs "wrong code" rather than "window burned" as what
  // would be the fifth failure, so the count was reset along with the window.
  run({{body("00000042"), wrong}, {body("00000007"), "paired"}});
  // No random bytes for the credential.
  open_window();
  // The code matches, but no random bytes can be drawn for the credential, so the attempt is
  // refused after matching.
  fake_.random_fails = true;
  run({{body("00000042"), "[wendrilo] LAN pairing refused (no randomness)\n"}});
}

TEST_F(HubPairing, MalformedBodiesAreRefusedWithoutALogLine) {
  open_window();
  // Empty text, non-JSON, a non-object, a missing deviceUid, a numeric code, a repeated key,
  // trailing text and 100000-deep nesting.
  const std::string cases[] = {
      "",
      "not json",
      "[]",
      R"({"code":"00000042"})",
      R"({"code":42,"deviceUid":"01HZX3ABCDEFGHJKMNPQRSTVWX"})",
      R"({"code":"00000042","deviceUid":"01HZX3ABCDEFGHJKMNPQRSTVWX","code":"00000042"})",
      R"({"code":"00000042","deviceUid":"01HZX3ABCDEFGHJKMNPQRSTVWX"} trailing)",
      R"({"code":"00000042","deviceUid":"01HZX3ABCDEFGHJKMNPQRSTVWX","x":)" + std::string(100000, '[') +
          std::string(100000, ']') + "}",
  };
  // Each must get the common 403 and log nothing; eight malformed bodies would have burned a
  // five-failure window had any of them counted.
  for (const auto& request : cases) EXPECT_EQ(attempt(request), "") << request.substr(0, 80);
  EXPECT_EQ(attempt(body("00000042")).substr(0, 7), "paired:");  // none of them touched the window
}

TEST_F(HubPairing, ConcurrentRightAttemptsPairOnce) {
  open_window();
  // Twenty threads race the same right code at one window, and granted counts the 200 answers
  // atomically.
  std::atomic<int> granted = 0;
  std::vector<std::thread> tills;
  // The captured stderr is thrown away below, keeping the losing threads' refusal lines out of the
  // test output.
  CaptureStderr();
  for (int i = 0; i < 20; ++i) {
    tills.emplace_back([&] {
      if (handle_pair(*state_, body("00000042")).status == 200) ++granted;
    });
  }
  for (auto& till : tills) till.join();
  GetCapturedStderr();
  EXPECT_EQ(granted, 1);
  // Exactly one grant and one saved record: the window admits a single pairing even under
  // contention.
  EXPECT_EQ(state_->pairings.value.records.size(), 1u);
}

TEST_F(HubPairing, PairingAgainLeavesOneRecordLastAndOnlyTheNewCredential) {
  open_window();
  // substr(7) strips the "paired:" prefix, leaving the bare credential.
  const std::string first = attempt(body("00000042")).substr(7);
  open_window();
  ASSERT_TRUE(attempt(body("00000042", kOther)).starts_with("paired:"));
  open_window();
  const std::string second = attempt(body("00000042")).substr(7);
  const auto& records = state_->pairings.value.records;
  // Pairing kDevice again still leaves two records, with kDevice now after kOther.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].device_uid, kOther);
  EXPECT_EQ(records[1].device_uid, kDevice);
  EXPECT_EQ(authenticate(second), std::string(kDevice));
  // The first credential stops working as soon as the device pairs again.
  EXPECT_EQ(authenticate(first), std::unexpected(&kPairingUnknown));
  // After a restart the records are read back from the file, and the second credential still
  // authenticates.
  restart();
  EXPECT_EQ(state_->pairings.value.records.size(), 2u);
  EXPECT_EQ(authenticate(second), std::string(kDevice));
}

TEST_F(HubPairing, APairingThatCannotBeSavedIsNotGranted) {
  open_window();
  // kOther's pairing is saved first so the file has known bytes to compare against afterwards.
  const std::string kept = attempt(body("00000042", kOther)).substr(7);
  const auto file = read_bytes(pairings_file());
  std::filesystem::create_directory(dir_ / "lan-hub-pairings.json.tmp");  // the save's temporary file cannot be made

  open_window();
  CaptureStderr();
  const auto answer = handle_pair(*state_, body("00000042"));
  EXPECT_EQ(GetCapturedStderr(), "[wendrilo] LAN hub could not persist its pairings\n");
  // A failed save turns the grant into the usual refusal, with the persist line logged in place of
  // a refusal reason.
  EXPECT_EQ(answer.status, 403u);
  EXPECT_EQ(answer.body, pairing_refused_answer().body);
  // The in-memory records fall back to kOther alone, and the file bytes are unchanged.
  ASSERT_EQ(state_->pairings.value.records.size(), 1u);
  EXPECT_EQ(state_->pairings.value.records[0].device_uid, kOther);
  EXPECT_EQ(read_bytes(pairings_file()), file);
}

TEST_F(HubPairing, ARevokeThatCannotBeSavedHoldsInMemoryAndReachesTheFileLater) {
  open_window();
  const std::string revoked = attempt(body("00000042")).substr(7);
  std::filesystem::create_directory(dir_ / "lan-hub-pairings.json.tmp");
  CaptureStderr();
  // revoke_pairing returns how many records it removed, here one, even though the save behind it
  // failed.
  EXPECT_EQ(revoke_pairing(*state_, kDevice), 1u);
  EXPECT_EQ(GetCapturedStderr(), "[wendrilo] LAN hub could not persist its pairings\n");
  // The revocation takes effect in memory at once, while the file still names the device.
  EXPECT_EQ(authenticate(revoked), std::unexpected(&kPairingUnknown));
  EXPECT_NE(text_of(pairings_file()).find(kDevice), std::string::npos);

  // Removing the blocking directory lets the next save succeed.
  std::filesystem::remove(dir_ / "lan-hub-pairings.json.tmp");
  restart();  // stopping writes what a failed save left behind
  // The file is then written as an empty array.
  EXPECT_EQ(text_of(pairings_file()), "[]");
  EXPECT_EQ(authenticate(revoked), std::unexpected(&kPairingUnknown));
}

TEST_F(HubPairing, RevokingAnUnknownDeviceLeavesTheFileAlone) {
  open_window();
  attempt(body("00000042"));
  // The file's stat is taken before and after the revokes to detect any rewrite.
  struct stat before {};
  ::stat(pairings_file().c_str(), &before);
  EXPECT_EQ(revoke_pairing(*state_, kOther), 0u);
  EXPECT_EQ(revoke_pairing(*state_, std::string(kDevice) + " "), 0u);  // compared exactly
  struct stat after {};
  ::stat(pairings_file().c_str(), &after);
  // Both the modification time and the inode are compared, so neither an in-place rewrite nor a
  // replacement file would pass.
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(HubPairing, AFileThatDoesNotReadGivesNoPairingsAndIsKeptAtTheNextSave) {
  // A 64-character hash keeps each damaged case well formed except for its one defect.
  const std::string hash(64, 'a');
  const std::string good = R"({"deviceUid":"A","credentialHash":")" + hash + R"(","pairedAt":1})";
  // Cases: a missing pairedAt, trailing text, a repeated key, a fractional pairedAt, a pairedAt of
  // 2^64-1, an object instead of an array, and 100000-deep nesting.
  const std::string cases[] = {
      R"([{"deviceUid":"A","credentialHash":")" + hash + R"("}])",  // no pairedAt
      "[" + good + "] x",
      R"([{"deviceUid":"A","deviceUid":"B","credentialHash":")" + hash + R"(","pairedAt":1}])",
      R"([{"deviceUid":"A","credentialHash":")" + hash + R"(","pairedAt":1.5}])",
      R"([{"deviceUid":"A","credentialHash":")" + hash + R"(","pairedAt":18446744073709551615}])",
      R"({"deviceUid":"A"})",
      "[" + std::string(100000, '[') + std::string(100000, ']') + "]",
  };
  for (const auto& damaged : cases) {
    // The kept copy is removed before each case, so each case is checked against its own copy
    // rather than an older one.
    std::filesystem::remove(dir_ / "lan-hub-pairings.json.bad");
    write_bytes(pairings_file(), device::bytes_of(damaged));
    // The restart reloads from the damaged file, which must give no records instead of failing.
    restart();
    EXPECT_TRUE(state_->pairings.value.records.empty()) << damaged.substr(0, 80);
    open_window();
    ASSERT_TRUE(attempt(body("00000042")).starts_with("paired:"));
    // The save triggered by the pairing keeps the damaged bytes verbatim in the .bad file.
    EXPECT_EQ(text_of(dir_ / "lan-hub-pairings.json.bad"), damaged);
  }
  // An earlier kept copy is not overwritten.
  write_bytes(pairings_file(), device::bytes_of("[{]"));
  restart();
  open_window();
  ASSERT_TRUE(attempt(body("00000042")).starts_with("paired:"));
  // The .bad file still holds the loop's last case, not [{].
  EXPECT_EQ(text_of(dir_ / "lan-hub-pairings.json.bad"), cases[std::size(cases) - 1]);

  // Two copies of the same record read without error: both load and the file is not marked
  // damaged.
  write_bytes(pairings_file(), device::bytes_of("[" + good + "," + good + "]"));
  restart();
  EXPECT_EQ(state_->pairings.value.records.size(), 2u);
  EXPECT_FALSE(state_->pairings.value.damaged_file);
}

}  // namespace
}  // namespace wendrilo::lan::hub
