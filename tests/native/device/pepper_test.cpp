// The device pepper: one sealed file made on first use, MACs an outside tool
// agrees with, refusals that touch no file, and a file that is never replaced.
#include "device/pepper.h"

#include <future>

#include <gtest/gtest.h>

#include "../support/settled.h"
#include "app/module_errors.h"
#include "app/setup.h"
#include "device/fingerprint.h"
#include "device/linux/key_file_protector.h"
#include "device/secret_store.h"
#include "scratch.h"

namespace wendrilo::device {
namespace {

using common::ordered_json;
using linux::KeyFileProtector;

// A digest of size bytes counting up from first, wrapping past 255 through the uint8_t cast;
// digest_json(1) is 1, 2, ..., 32.
ordered_json digest_json(std::uint8_t first, std::size_t size = 32) {
  ordered_json digest = ordered_json::array();
  for (std::size_t i = 0; i < size; ++i) digest.push_back(static_cast<std::uint8_t>(first + i));
  return digest;
}

ordered_json pepper_args(std::string_view key_id, ordered_json digest) {
  return ordered_json{{"keyId", key_id}, {"digest", std::move(digest)}};
}

// Every refusal from the pepper command carries this prefix before its own cause.
std::string refusal(std::string text) {
  return "the device's protected key store is unavailable: " + std::move(text);
}

// The command as the page calls it, with the data and key directories in a
// scratch directory.
class PepperCommand : public ::testing::Test {
 protected:
  // The environment is set after the shell is built, so the data directory must be read when a
  // command runs; pepper_file() is where the sealed file is then expected, in the app's folder
  // under XDG_DATA_HOME.
  PepperCommand() : shell_(make_shell()) {
    env_.set("XDG_DATA_HOME", dir_ / "data");
    env_.set("XDG_STATE_HOME", dir_ / "state");
  }

  static shell::headless::HeadlessShell make_shell() {
    shell::Builder builder;
    app::configure(builder);
    return shell::headless::HeadlessShell(std::move(builder).build(app::shell_config()));
  }

  wendrilo::testing::Settled mac(ordered_json args) { return wendrilo::testing::call(shell_, "wendrilo_device_pepper_mac", std::move(args)); }
  std::filesystem::path pepper_file() const { return dir_ / "data" / "com.wendrilo.till" / std::string(kPepperFileName); }

  testing::ScratchDir dir_;
  testing::ScopedEnv env_;
  shell::headless::HeadlessShell shell_;
};

TEST_F(PepperCommand, FirstCallMakesThePepperAndMacsMatchAnOutsideTool) {
  auto first = mac(pepper_args("offline-pepper", digest_json(1)));
  ASSERT_TRUE(first.ok) << first.value.dump();
  // The MAC comes back as a JSON array of 32 bytes.
  ASSERT_EQ(first.value.size(), 32u);
  auto sealed = testing::read_bytes(pepper_file());

  auto again = mac(pepper_args("offline-pepper", digest_json(1)));
  EXPECT_EQ(again.value, first.value);
  auto other = mac(pepper_args("offline-pepper", digest_json(2)));
  EXPECT_NE(other.value, first.value);
  // The sealed file stays the same byte for byte across calls, and no .new temporary is left
  // beside it.
  EXPECT_EQ(testing::read_bytes(pepper_file()), sealed);
  EXPECT_FALSE(std::filesystem::exists(pepper_file().string() + ".new"));

  auto fingerprint = hardware_fingerprint();
  ASSERT_TRUE(fingerprint.has_value());
  // Unsealing needs the same protector, the purpose for the key id and this machine's fingerprint
  // as context. If any of them differs, the file does not open, as PepperFile shows.
  auto pepper = unseal_secret(*system_protector(), pepper_purpose(kPepperKeyId), *fingerprint, sealed);
  ASSERT_TRUE(pepper.has_value());
  ASSERT_EQ(pepper->size(), 32u);
  auto message = dir_ / "digest";
  testing::write_bytes(message, digest_json(1).get<std::vector<std::uint8_t>>());
  // The expected MAC is HMAC-SHA256 keyed with the unsealed pepper over the 32 digest bytes; with
  // -r openssl prints the hex first, and its first 64 digits are kept.
  std::string expected = testing::run_tool("openssl dgst -sha256 -mac HMAC -macopt hexkey:" + testing::hex(*pepper) +
                                           " -r " + message.string())
                             .substr(0, 64);
  EXPECT_EQ(testing::hex(first.value.get<std::vector<std::uint8_t>>()), expected);
}

TEST_F(PepperCommand, BadKeyIdsAndDigestsAreRefusedBeforeAnyFileIsTouched) {
  const struct {
    std::string key_id;
    std::size_t digest_size;
    std::string message;
  } cases[] = {
      {"Offline-Pepper", 32,
       refusal("unknown device key id \"Offline-Pepper\"; this door answers only to \"offline-pepper\"")},
      {"offline-pepper ", 32,
       refusal("unknown device key id \"offline-pepper \"; this door answers only to \"offline-pepper\"")},
      {"offline-pepper", 31, refusal("the pepper takes a 32-byte digest, got 31")},
      {"offline-pepper", 33, refusal("the pepper takes a 32-byte digest, got 33")},
  };
  for (const auto& c : cases) {
    auto settled = mac(pepper_args(c.key_id, digest_json(0, c.digest_size)));
    EXPECT_FALSE(settled.ok);
    EXPECT_EQ(settled.value, (ordered_json{{"code", "SECRET_STORE_UNAVAILABLE"}, {"message", c.message}}));
  }
  // Neither folder exists afterwards, so every check comes before any file or folder is made.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "state"));
}

TEST_F(PepperCommand, ConcurrentFirstCallsMakeOneFileAndAgree) {
  std::vector<std::future<wendrilo::testing::Settled>> calls;
  // Eight calls started together race to make the pepper. All must get the same MAC and leave only
  // the one file in the folder, so a single pepper is kept and no temporary remains.
  for (int i = 0; i < 8; ++i) {
    calls.push_back(wendrilo::testing::start_call(shell_, "wendrilo_device_pepper_mac",
                                                  pepper_args("offline-pepper", digest_json(7))));
  }
  std::vector<ordered_json> macs;
  for (auto& call : calls) {
    auto settled = call.get();
    ASSERT_TRUE(settled.ok) << settled.value.dump();
    macs.push_back(settled.value);
  }
  for (const auto& m : macs) EXPECT_EQ(m, macs.front());
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(pepper_file().parent_path())) {
    files.push_back(entry.path().filename());
  }
  EXPECT_EQ(files, std::vector<std::string>{std::string(kPepperFileName)});
  // A later call still agrees, so the pepper on disk is the one the racing calls used.
  EXPECT_EQ(mac(pepper_args("offline-pepper", digest_json(7))).value, macs.front());
}

TEST_F(PepperCommand, WithoutADataDirectoryItAnswersItsOwnError) {
  env_.unset("XDG_DATA_HOME");
  env_.unset("HOME");
  auto settled = mac(pepper_args("offline-pepper", digest_json(0)));
  EXPECT_FALSE(settled.ok);
  EXPECT_EQ(settled.value["message"], refusal("no app data directory: neither XDG_DATA_HOME nor HOME is set"));
}

// The same steps with a fixed fingerprint and machine, to plant files that
// this machine did not make.
class PepperFile : public ::testing::Test {
 protected:
  // Runs device_pepper_mac directly with this fixture's protector and a fixed 32-byte digest. The
  // fingerprint is fixed by default, and a test can pass another fingerprint source.
  std::expected<Sha256, DeviceError> mac(
      std::function<std::expected<std::string, DeviceError>()> fingerprint = [] {
        return std::expected<std::string, DeviceError>("WDL-00000000-00000000-00000001");
      }) {
    // Here the data folder has no app subfolder; the file lies directly in dir_/data.
    PepperSources sources{dir_ / "data", std::move(fingerprint), protector_};
    std::array<std::uint8_t, 32> digest{};
    return device_pepper_mac(sources, kPepperKeyId, digest);
  }
  // Seals a pepper of pepper_size bytes, all 0x5A, with the given protector and context, and
  // writes it where mac() looks.
  void plant(const DataProtector& protector, std::string_view context, std::size_t pepper_size) {
    std::vector<std::uint8_t> pepper(pepper_size, 0x5A);
    auto sealed = seal_secret(protector, pepper_purpose(kPepperKeyId), context, pepper);
    ASSERT_TRUE(sealed.has_value());
    std::filesystem::create_directories(dir_ / "data");
    testing::write_bytes(pepper_file(), *sealed);
  }
  std::filesystem::path pepper_file() const { return dir_ / "data" / std::string(kPepperFileName); }

  testing::ScratchDir dir_;
  // A key-file protector built with the string machine-1; other_machine below shares the key file
  // but not that string.
  KeyFileProtector protector_{dir_ / "master.key", std::string("machine-1")};
};

TEST_F(PepperFile, AFileThatDoesNotOpenIsNeverReplaced) {
  const std::string does_not_open = refusal(
      "CryptUnprotectData failed: the data does not open: it was sealed by another user or machine, for another "
      "purpose or context, or it is damaged");
  KeyFileProtector other_machine{dir_ / "master.key", std::string("machine-2")};
  const struct {
    const char* file;
    std::function<void()> make;
    std::string message;
  } cases[] = {
      {"sealed on another machine", [&] { plant(other_machine, "WDL-00000000-00000000-00000001", 32); },
       does_not_open},
      {"sealed for another fingerprint", [&] { plant(protector_, "WDL-00000000-00000000-00000002", 32); },
       does_not_open},
      {"damaged",
       [&] {
         plant(protector_, "WDL-00000000-00000000-00000001", 32);
         auto bytes = testing::read_bytes(pepper_file());
         // Flips one bit of byte 20, so the sealed data no longer opens.
         bytes[20] ^= 0x80;
         testing::write_bytes(pepper_file(), bytes);
       },
       does_not_open},
      {"a 16-byte pepper", [&] { plant(protector_, "WDL-00000000-00000000-00000001", 16); },
       refusal("the sealed pepper holds 16 bytes, expected 32")},
  };
  for (const auto& c : cases) {
    c.make();
    auto planted = testing::read_bytes(pepper_file());
    // Two calls each, so a first failure that replaced the file would show as a second call that
    // succeeds.
    for (int call = 0; call < 2; ++call) {
      auto result = mac();
      ASSERT_FALSE(result.has_value()) << c.file;
      EXPECT_EQ(app::command_error_text(app::command_error(result.error())), c.message) << c.file;
    }
    EXPECT_EQ(testing::read_bytes(pepper_file()), planted) << c.file;
  }
}

TEST_F(PepperFile, AFileThatCannotBeReadIsNotReplacedEither) {
  // A directory in place of the file makes the read fail with "Is a directory".
  std::filesystem::create_directories(pepper_file());
  auto result = mac();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(app::command_error_text(app::command_error(result.error())),
            refusal("the sealed pepper could not be read: Is a directory"));
  EXPECT_TRUE(std::filesystem::is_directory(pepper_file()));
}

TEST_F(PepperFile, NoFingerprintMeansNoFileIsLookedAt) {
  auto result = mac([] {
    return std::expected<std::string, DeviceError>(
        std::unexpected(errors::HardwareIdUnavailable{"nothing readable"}));
  });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(app::command_error_code(app::command_error(result.error())), "HARDWARE_ID_UNAVAILABLE");
  // Neither the data folder nor the protector's key file is created, so the fingerprint is asked
  // for before anything on disk is touched.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "master.key"));
}

}  // namespace
}  // namespace wendrilo::device
