// Sealing with the key-file back end: fresh blobs each time, and a blob opens
// only for the same purpose, context, machine and key.
#include "device/secret_store.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/module_errors.h"
#include "device/credential_sealer.h"
#include "device/linux/key_file_protector.h"
#include "scratch.h"

namespace wendrilo::device {
namespace {

using linux::KeyFileProtector;

// The single message for every binding mismatch and for any altered byte past the header. A wrong
// purpose, context, machine or device cannot be told apart from damage.
const std::string kDoesNotOpen =
    "the device's protected key store is unavailable: CryptUnprotectData failed: the data does not open: it was "
    "sealed by another user or machine, for another purpose or context, or it is damaged";

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

class SecretStore : public ::testing::Test {
 protected:
  // Each call builds a new protector over the same key file, so separate seals and opens share a
  // key only through that file. The machine id defaults to "machine-1".
  KeyFileProtector protector(std::string machine_id = "machine-1") const {
    return KeyFileProtector(key_file(), std::move(machine_id));
  }
  // The test below stats this path right after the first seal, so sealing creates the file and its
  // parent directories under the scratch directory.
  std::filesystem::path key_file() const { return dir_ / "state" / "wendrilo" / "master.key"; }

  testing::ScratchDir dir_;
};

TEST_F(SecretStore, SealingTwiceGivesTwoBlobsThatBothOpen) {
  // Covers an empty plaintext as well as a non-empty one. Two seals of the same input must differ,
  // and each must still open to that input.
  for (const auto& plaintext : {bytes(""), bytes("a 32-byte pepper, give or take!!")}) {
    auto a = seal_secret(protector(), "purpose", "context", plaintext);
    auto b = seal_secret(protector(), "purpose", "context", plaintext);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    for (const auto& blob : {*a, *b}) {
      auto opened = unseal_secret(protector(), "purpose", "context", blob);
      ASSERT_TRUE(opened.has_value()) << app::command_error_text(app::command_error(opened.error()));
      EXPECT_EQ(std::vector<std::uint8_t>(opened->begin(), opened->end()), plaintext);
    }
  }
}

// Each case changes exactly one thing from a good seal. That is the last character of the purpose,
// the last digit of the context, the machine id, or one byte of the blob at offsets 0, 4 and 17
// and the last byte, as the case labels name them. Only the flipped byte at offset 0 gets its own
// "not a sealed blob" message. Every other change answers kDoesNotOpen.
TEST_F(SecretStore, ABlobOpensOnlyForWhatItWasSealedFor) {
  auto blob = seal_secret(protector(), "device-key:offline-pepper", "WDL-00000000-11111111-22222222", bytes("pepper"));
  ASSERT_TRUE(blob.has_value());
  // Returns a copy of the blob with the lowest bit of one byte inverted. The original stays intact
  // for the other cases.
  auto flipped = [&](std::size_t at) {
    auto copy = *blob;
    copy[at] ^= 0x01;
    return copy;
  };
  const struct {
    const char* change;
    std::string purpose, context, machine;
    std::vector<std::uint8_t> blob;
    std::string error;
  } cases[] = {
      {"purpose", "device-key:offline-peppes", "WDL-00000000-11111111-22222222", "machine-1", *blob, kDoesNotOpen},
      {"context", "device-key:offline-pepper", "WDL-00000000-11111111-22222223", "machine-1", *blob, kDoesNotOpen},
      {"machine id", "device-key:offline-pepper", "WDL-00000000-11111111-22222222", "machine-2", *blob,
       kDoesNotOpen},
      {"nonce byte", "device-key:offline-pepper", "WDL-00000000-11111111-22222222", "machine-1", flipped(4),
       kDoesNotOpen},
      {"ciphertext byte", "device-key:offline-pepper", "WDL-00000000-11111111-22222222", "machine-1", flipped(17),
       kDoesNotOpen},
      {"tag byte", "device-key:offline-pepper", "WDL-00000000-11111111-22222222", "machine-1",
       flipped(blob->size() - 1), kDoesNotOpen},
      {"magic byte", "device-key:offline-pepper", "WDL-00000000-11111111-22222222", "machine-1", flipped(0),
       "the device's protected key store is unavailable: CryptUnprotectData failed: the data is not a sealed blob "
       "of this store"},
  };
  for (const auto& c : cases) {
    // Builds the protector with each case's machine id. The same key file then opens under a
    // different machine binding.
    auto opened = unseal_secret(protector(c.machine), c.purpose, c.context, c.blob);
    ASSERT_FALSE(opened.has_value()) << c.change;
    EXPECT_EQ(app::command_error_text(app::command_error(opened.error())), c.error) << c.change;
  }
}

TEST_F(SecretStore, SeparatorsKeepPurposeAndContextApart) {
  // Without a separator, both pairs would join to "abc" and bind a blob identically.
  EXPECT_NE(secret_store_entropy("ab", "c"), secret_store_entropy("a", "bc"));
}

// The first seal creates the key with mode 0600 and 32 bytes. A second seal must leave those bytes
// untouched.
TEST_F(SecretStore, TheKeyFileIsPrivateAndNeverReplaced) {
  ASSERT_TRUE(seal_secret(protector(), "p", "c", bytes("x")));
  struct stat info {};
  ASSERT_EQ(::stat(key_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600);
  EXPECT_EQ(info.st_size, 32);
  auto key = testing::read_bytes(key_file());
  ASSERT_TRUE(seal_secret(protector(), "p", "c", bytes("x")));
  EXPECT_EQ(testing::read_bytes(key_file()), key);

  // A damaged key is reported, not replaced: every secret sealed with it hangs on it.
  key.pop_back();
  // Writes back the key shortened to 31 bytes.
  testing::write_bytes(key_file(), key);
  // Sealing now fails and names the key file's path.
  auto sealed = seal_secret(protector(), "p", "c", bytes("x"));
  ASSERT_FALSE(sealed.has_value());
  EXPECT_EQ(app::command_error_text(app::command_error(sealed.error())),
            "the device's protected key store is unavailable: CryptProtectData failed: the key file " +
                key_file().string() + " is not a 32-byte key");
  // The 31-byte file is still there afterwards, so a damaged key is never regenerated.
  EXPECT_EQ(testing::read_bytes(key_file()), key);
}

// Both sealers share one protector and key but have different device ids. The other sealer's
// refusal shows the device id is part of what a sealed credential is bound to.
TEST_F(SecretStore, CredentialSealerIsBoundToTheDeviceId) {
  auto shared = std::make_shared<KeyFileProtector>(protector());
  DeviceCredentialSealer mine("01HV0000000000000000000000", shared);
  DeviceCredentialSealer other("01HV0000000000000000000001", shared);
  auto sealed = mine.seal(bytes("hub token"));
  ASSERT_TRUE(sealed.has_value());
  auto opened = mine.unseal(*sealed);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(std::string(opened->begin(), opened->end()), "hub token");
  auto refused = other.unseal(*sealed);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(app::command_error_text(app::command_error(refused.error())), kDoesNotOpen);
}

}  // namespace
}  // namespace wendrilo::device
