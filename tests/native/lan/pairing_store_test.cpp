/*
 * Tests how the LAN client stores pairings in lan-client.json, both through the shell's paired and
 * unpair commands and through save_pairings, load_pairings and forget_pairing directly. A file
 * that is damaged in any way reads as no pairings and is never rewritten by a failed unpair. A
 * rewrite goes through a sibling ".tmp" file, so a folder placed at that name makes every save
 * fail and leaves the old file as it was. Listing shows pin digits and omits the sealed
 * credential; unpair matches host and port exactly.
 */
#include "lan/client/pairing_store.h"

#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "lan_shell.h"

namespace wendrilo::lan::client {
namespace {

using common::ordered_json;
using device::testing::ScopedEnv;
using device::testing::ScratchDir;
using testing::read_text;

void write_text(const std::filesystem::path& path, const std::string& text) {
  // Creates missing folders so a test can write the file before the client ever has.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

constexpr const char* kUsual =
    R"("fingerprint":"ab:cd","hubName":"Front","deviceUid":"D1","sealed":"00ff","pairedAt":1700000000)";
// Differs from kUsual in every field, so a surviving entry shows which one was kept.
constexpr const char* kOther = R"("fingerprint":"x","hubName":"x","deviceUid":"x","sealed":"","pairedAt":0)";

// One entry of the file as text, the address first.
std::string entry(const std::string& host, const std::string& rest = kUsual, int port = 8443) {
  // Host and port come first, then the rest as given, with no check that the result is valid JSON.
  return R"({"host":")" + host + R"(","port":)" + std::to_string(port) + "," + rest + "}";
}

class PairingCommands : public testing::LanCommands {
 protected:
  std::string paired() {
    auto settled = call("wendrilo_lan_paired");
    EXPECT_TRUE(settled.ok);
    return settled.value.dump();
  }
  ordered_json unpair(const std::string& host, int port = 8443) {
    auto settled = call("wendrilo_lan_unpair", {{"host", host}, {"port", port}});
    EXPECT_TRUE(settled.ok) << settled.value.dump();
    return settled.value;
  }
};

TEST_F(PairingCommands, NoFileListsNothingAndUnpairsNothing) {
  EXPECT_EQ(paired(), "[]");
  // With no file there is nothing to remove, and the command must not create the file.
  EXPECT_EQ(unpair("hub"), false);
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(PairingCommands, ADamagedFileReadsAsEmptyAndIsLeftAlone) {
  // Missing pairedAt; port above 65535; fractional pairedAt; a number for hubName; pairedAt of
  // 2^63, one past the largest int64; port given twice; text after the array; an element that is
  // not an object; an object instead of an array; an empty file.
  const std::string cases[] = {
      "[" + entry("hub", R"("fingerprint":"ab","hubName":"F","deviceUid":"D","sealed":"00")") + "]",  // no pairedAt
      "[" + entry("hub", R"("fingerprint":"ab","hubName":"F","deviceUid":"D","sealed":"00","pairedAt":1)", 70000) + "]",
      "[" + entry("hub", R"("fingerprint":"ab","hubName":"F","deviceUid":"D","sealed":"00","pairedAt":1.5)") + "]",
      "[" + entry("hub", R"("fingerprint":"ab","hubName":7,"deviceUid":"D","sealed":"00","pairedAt":1)") + "]",
      "[" + entry("hub", R"("fingerprint":"ab","hubName":"F","deviceUid":"D","sealed":"00","pairedAt":9223372036854775808)") +
          "]",
      "[" + entry("hub", std::string(kUsual) + R"(,"port":8443)") + "]",  // a field twice
      "[" + entry("hub") + "] x",
      "[" + entry("hub") + ",1]",
      entry("hub"),
      "",
  };
  for (const auto& text : cases) {
    write_text(file(), text);
    EXPECT_EQ(paired(), "[]") << text;
    EXPECT_EQ(unpair("hub"), false) << text;
    // A failed unpair must not rewrite even a damaged file.
    EXPECT_EQ(read_text(file()), text);
  }
}

TEST_F(PairingCommands, ListsEveryPairingWithItsPinDigitsAndNoCredential) {
  std::string pin;
  // Builds 32 bytes of "ff" joined by colons, a full-length fingerprint.
  for (int i = 0; i < 32; ++i) pin += i ? ":ff" : "ff";
  // Unknown keys are skipped; white space around the array is allowed.
  const std::string first = R"("fingerprint":")" + pin +
                            R"(","hubName":"الرئيسي","deviceUid":"D1","sealed":"00ff","pairedAt":-1,"extra":[1])";
  write_text(file(), " [" + entry("hub.local", first) + "," + entry("10.0.0.5") + "]\n");
  // The output omits sealed and adds pinDigits; the short fingerprint "ab:cd" yields empty
  // pinDigits.
  EXPECT_EQ(paired(), R"([{"host":"hub.local","port":8443,"fingerprint":")" + pin +
                          R"(","pinDigits":"2089 2581 9614 6291 7470 6175","hubName":"الرئيسي","deviceUid":"D1","pairedAt":-1},)"
                          R"({"host":"10.0.0.5","port":8443,"fingerprint":"ab:cd","pinDigits":"","hubName":"Front","deviceUid":"D1","pairedAt":1700000000}])");
}

TEST_F(PairingCommands, UnpairRemovesEveryEntryOfTheExactAddress) {
  write_text(file(), "[" + entry("Hub") + "," + entry("hub") + "," + entry("hub", kOther, 9000) + "," + entry("hub") + "]");
  // Both "hub" entries on port 8443 are removed, while "Hub" stays because the host match is
  // case-sensitive, and port 9000 stays because the port differs.
  EXPECT_EQ(unpair("hub"), true);
  // Compact, one line, keys in record order.
  EXPECT_EQ(read_text(file()), "[" + entry("Hub") + "," + entry("hub", kOther, 9000) + "]");
  EXPECT_EQ(unpair("hub"), false);
  EXPECT_EQ(unpair("Hub"), true);
  // Only this call gives the non-default port, so only it removes the 9000 entry.
  EXPECT_EQ(unpair("hub", 9000), true);
  EXPECT_EQ(read_text(file()), "[]");
}

TEST_F(PairingCommands, UnpairThatCannotRewriteTheFileAnswersFalseAndTheHubStaysListed) {
  write_text(file(), "[" + entry("hub") + "]");
  // The temporary sibling cannot be created where a folder stands.
  std::filesystem::create_directory(file().string() + ".tmp");
  // The rewrite fails, so unpair answers false and the listing still shows the hub.
  EXPECT_EQ(unpair("hub"), false);
  EXPECT_NE(paired().find(R"("host":"hub")"), std::string::npos);
  std::filesystem::remove(file().string() + ".tmp");
  // With the blocking folder gone, the same unpair succeeds.
  EXPECT_EQ(unpair("hub"), true);
  EXPECT_EQ(paired(), "[]");
}

TEST_F(PairingCommands, UnpairChecksItsArgumentsFirst) {
  write_text(file(), "[" + entry("hub") + "]");
  // A port out of range and a missing host are rejected before the file is read.
  const std::pair<ordered_json, std::string> cases[] = {
      {{{"host", "hub"}, {"port", 70000}},
       "invalid args `port` for command `wendrilo_lan_unpair`: invalid value: integer `70000`, expected u16"},
      {{{"port", 8443}},
       "invalid args `host` for command `wendrilo_lan_unpair`: command wendrilo_lan_unpair missing required key host"},
  };
  for (const auto& [args, text] : cases) {
    auto settled = call("wendrilo_lan_unpair", args);
    EXPECT_FALSE(settled.ok);
    EXPECT_EQ(settled.value, text);
  }
  // Argument errors leave the file untouched.
  EXPECT_EQ(read_text(file()), "[" + entry("hub") + "]");
}

// A fixed record with port 1 and pairedAt 42, so field values can be checked after a round trip.
Stored sample(std::string host) { return Stored{std::move(host), 1, "ab:cd", "Front", "D1", "00ff", 42}; }

TEST(PairingStore, SavesIntoMissingFoldersAndReadsBack) {
  ScratchDir scratch;
  const auto dir = scratch / "a/b";
  // Save creates the missing folders a and b.
  ASSERT_TRUE(save_pairings(dir, {sample("one"), sample("two")}));
  auto loaded = load_pairings(dir);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[1].host, "two");
  EXPECT_EQ(loaded[1].sealed, "00ff");
  EXPECT_EQ(loaded[1].paired_at, 42);
  // The temporary sibling is gone once a save succeeds.
  EXPECT_FALSE(std::filesystem::exists(dir / "lan-client.json.tmp"));
}

TEST(PairingStore, WithoutADataDirectoryTheWorkingDirectoryHoldsTheFile) {
  ScratchDir scratch;
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(scratch.path());
  // An empty directory path means the current working directory.
  ASSERT_TRUE(save_pairings({}, {sample("one")}));
  EXPECT_EQ(load_pairings({}).size(), 1u);
  // The working directory is restored before checking, so the check uses the scratch path itself.
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::exists(scratch / "lan-client.json"));
}

TEST(PairingStore, ForgettingAnswersFalseWhenTheRewriteFails) {
  ScratchDir scratch;
  ASSERT_TRUE(save_pairings(scratch.path(), {sample("one"), sample("two")}));
  const std::string before = read_text(scratch / "lan-client.json");
  // The temporary sibling cannot be created where a folder stands.
  std::filesystem::create_directory(scratch / "lan-client.json.tmp");
  // A save blocked by the folder answers false.
  EXPECT_FALSE(save_pairings(scratch.path(), {}));
  LanClient client(scratch.path(), nullptr);
  // forget_pairing answers false when its rewrite fails, and the file keeps its earlier bytes.
  EXPECT_FALSE(forget_pairing(client, "one", 1));
  EXPECT_EQ(read_text(scratch / "lan-client.json"), before);
  std::filesystem::remove(scratch / "lan-client.json.tmp");
  // Once the blocking folder is gone, only the entry for host "one" on port 1 is removed.
  EXPECT_TRUE(forget_pairing(client, "one", 1));
  ASSERT_EQ(load_pairings(scratch.path()).size(), 1u);
  EXPECT_EQ(load_pairings(scratch.path())[0].host, "two");
}

TEST(LanClientSetup, WithoutADataDirectoryTheFileGoesToTheWorkingDirectory) {
  ScopedEnv env;
  // With neither HOME nor XDG_DATA_HOME set, no data directory can be found.
  env.unset("HOME");
  env.unset("XDG_DATA_HOME");
  shell::Builder builder;
  app::configure(builder);
  ::testing::internal::CaptureStderr();
  shell::headless::HeadlessShell shell(std::move(builder).build(app::shell_config()));
  ::testing::internal::GetCapturedStderr();
  auto client = shell.handle().state<LanClient>();
  ASSERT_TRUE(client);
  // An empty path, which save_pairings and load_pairings treat as the working directory.
  EXPECT_EQ(client->data_dir(), std::filesystem::path());
}

}  // namespace
}  // namespace wendrilo::lan::client
