/*
 * Seals and opens data on Linux with AES-256-GCM, under a key that HKDF-SHA-256 derives from a
 * per-user 32-byte master key file, salted with the machine id. protect derives the key, creating
 * the key file on first use. It lays out magic, a random nonce, the ciphertext and the tag in one
 * vector, and feeds the entropy in as additional authenticated data. unprotect checks the magic
 * and length, then derives the key without ever creating the file, and lets the tag check reject a
 * wrong key, wrong entropy or a damaged blob. Missing files and unresolved bindings come back as
 * error text, while OpenSSL setup failures go to common::fatal.
 */
#include "device/linux/key_file_protector.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <unistd.h>

#include "common/atomic_file.h"
#include "common/private_files.h"
#include "common/fatal.h"
#include "common/xdg.h"
#include "device/linux/machine_id.h"
#include "device/random.h"

namespace wendrilo::device {

// The key file path and machine id are resolved here once; an error in either is kept inside the
// protector and returned by each later protect or unprotect call.
std::shared_ptr<const DataProtector> system_protector() {
  return std::make_shared<linux::KeyFileProtector>(linux::user_key_file(), linux::read_machine_id());
}

// Only the key file's parent directory tree is made private, and when no key file location
// resolves nothing is done and no error is reported.
void make_protector_files_private() {
  if (auto key_file = linux::user_key_file()) common::make_tree_private(key_file->parent_path());
}

namespace linux {

namespace {

// Every sealed blob starts with these four bytes; unprotect rejects data without them before it
// reads the key file.
constexpr std::uint8_t kMagic[] = {'W', 'S', 'B', 1};
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
// With 4 magic bytes, a 12-byte nonce and this tag, a blob is 32 bytes longer than its plaintext:
// sealing 10 bytes gives 42.
constexpr std::size_t kTagSize = 16;
constexpr std::string_view kKeyInfo = "wendrilo sealed data key";

// Reads errno when called, so it must run before close or unlink can change errno.
std::string key_file_error(const std::filesystem::path& path, std::string_view failed) {
  return fmt::format("the key file {} could not be {}: {}", path.string(), failed, std::strerror(errno));
}

// Reads the key file; empty when it does not exist.
std::expected<std::optional<SecretBytes>, std::string> read_key(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(key_file_error(path, "read"));
  }
  // One byte larger than a key, so an overlong file shows up: a 33-byte file fills all 33 and
  // fails the size check, while a 32-byte file stops at end of file with filled at 32.
  SecretBytes key(kKeySize + 1);
  std::size_t filled = 0;
  while (filled < key.size()) {
    ssize_t n = ::read(fd, key.data() + filled, key.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      auto error = key_file_error(path, "read");
      ::close(fd);
      return std::unexpected(error);
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // Also rejects an empty or short file; such a file is reported, never rewritten.
  if (filled != kKeySize) {
    return std::unexpected(fmt::format("the key file {} is not a {}-byte key", path.string(), kKeySize));
  }
  // Drops the spare byte that only served the length check.
  key.resize(kKeySize);
  return key;
}

// Writes a fresh key beside the target and links it into place, so nobody ever
// reads a half-written key and a key already there is never replaced.
std::expected<void, std::string> create_key(const std::filesystem::path& path) {
  if (auto made = common::make_private_dir(path.parent_path()); !made) {
    return std::unexpected(
        fmt::format("{} could not be made: {}", path.parent_path().string(), made.error().message()));
  }

  SecretBytes key(kKeySize);
  if (auto filled = random_bytes(key); !filled) return std::unexpected(filled.error());
  // mkostemp replaces the six X's in place, so afterwards tmp holds the real name that is unlinked
  // below.
  std::string tmp = path.string() + ".XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);  // O_EXCL, mode 0600
  if (fd < 0) return std::unexpected(key_file_error(tmp, "made"));
  // fsync before linking, so the name that appears at the target never points at contents still
  // only in memory.
  bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  std::string write_error = written ? "" : key_file_error(tmp, "written");
  ::close(fd);
  if (!written) {
    ::unlink(tmp.c_str());
    return std::unexpected(write_error);
  }
  // link fails with EEXIST instead of replacing an existing target. When another creator won the
  // race, its key stays, this one is dropped with the temporary, and success is reported so that
  // derive_key reads the winner's key.
  int linked = ::link(tmp.c_str(), path.c_str());
  // Saved because the unlink below may overwrite errno before the error text is built.
  int link_errno = errno;
  ::unlink(tmp.c_str());
  if (linked != 0 && link_errno != EEXIST) {
    errno = link_errno;
    return std::unexpected(key_file_error(path, "made"));
  }
  // Syncs the directory so the new link survives a crash; its result is not checked.
  common::sync_directory(path.parent_path());
  return {};
}

// The master key is the input keying material and the machine id is the salt, so the same key file
// copied to another machine yields a different key. A failure is not returned but passed to
// common::fatal.
SecretBytes hkdf(std::span<const std::uint8_t> master, std::string_view salt) {
  SecretBytes key(kKeySize);
  std::size_t length = key.size();
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
  bool ok = ctx && EVP_PKEY_derive_init(ctx) == 1 && EVP_PKEY_CTX_set_hkdf_md(ctx, EVP_sha256()) == 1 &&
            EVP_PKEY_CTX_set1_hkdf_salt(ctx, reinterpret_cast<const unsigned char*>(salt.data()),
                                        static_cast<int>(salt.size())) == 1 &&
            EVP_PKEY_CTX_set1_hkdf_key(ctx, master.data(), static_cast<int>(master.size())) == 1 &&
            EVP_PKEY_CTX_add1_hkdf_info(ctx, reinterpret_cast<const unsigned char*>(kKeyInfo.data()),
                                        static_cast<int>(kKeyInfo.size())) == 1 &&
            EVP_PKEY_derive(ctx, key.data(), &length) == 1 && length == key.size();
  EVP_PKEY_CTX_free(ctx);
  if (!ok) common::fatal("HKDF-SHA-256 failed");
  return key;
}

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Uses OpenSSL's default GCM IV length, which is 12 bytes and matches kNonceSize; encrypt chooses
// sealing or opening.
Cipher gcm(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce, bool encrypt) {
  Cipher ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data(), encrypt) != 1) {
    common::fatal("AES-256-GCM could not be set up");
  }
  return ctx;
}

}  // namespace

KeyFileProtector::KeyFileProtector(std::expected<std::filesystem::path, std::string> key_file,
                                   std::expected<std::string, std::string> machine_id)
    : key_file_(std::move(key_file)), machine_id_(std::move(machine_id)) {}

// Bindings are checked before any file access. Only a missing file, the empty optional, leads to
// creation, and only when create is set. The file is then read back instead of using the generated
// key, so a key linked first by another process is the one used.
std::expected<SecretBytes, std::string> KeyFileProtector::derive_key(bool create) const {
  if (!key_file_) return std::unexpected(key_file_.error());
  if (!machine_id_) return std::unexpected("no machine id: " + machine_id_.error());
  auto master = read_key(*key_file_);
  if (master && !*master && create) {
    if (auto made = create_key(*key_file_); !made) return std::unexpected(made.error());
    master = read_key(*key_file_);
  }
  if (!master) return std::unexpected(master.error());
  // Reached when unprotect finds no key file, or a created file vanished before the re-read.
  if (!*master) return std::unexpected(fmt::format("the key file {} does not exist", key_file_->string()));
  return hkdf(**master, *machine_id_);
}

std::expected<std::vector<std::uint8_t>, std::string> KeyFileProtector::protect(
    std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> entropy) const {
  auto key = derive_key(true);
  if (!key) return std::unexpected(key.error());

  // Blob layout: magic, nonce, ciphertext the same size as the plaintext, then the tag at the end.
  std::vector<std::uint8_t> blob(std::size(kMagic) + kNonceSize + plaintext.size() + kTagSize);
  std::copy(std::begin(kMagic), std::end(kMagic), blob.begin());
  auto nonce = std::span(blob).subspan(std::size(kMagic), kNonceSize);
  // A fresh random nonce for every seal.
  if (auto filled = random_bytes(nonce); !filled) return std::unexpected(filled.error());
  auto body = std::span(blob).subspan(std::size(kMagic) + kNonceSize, plaintext.size());
  auto tag = std::span(blob).last(kTagSize);

  Cipher ctx = gcm(*key, nonce, true);
  int length = 0;
  // The entropy goes in first with a null output as additional authenticated data. GCM's final
  // step emits no further bytes, and the tag can only be read after it.
  bool ok = EVP_EncryptUpdate(ctx.get(), nullptr, &length, entropy.data(), static_cast<int>(entropy.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), body.data(), &length, plaintext.data(),
                              static_cast<int>(plaintext.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), body.data() + length, &length) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag.data()) == 1;
  if (!ok) common::fatal("AES-256-GCM sealing failed");
  return blob;
}

std::expected<SecretBytes, std::string> KeyFileProtector::unprotect(std::span<const std::uint8_t> blob,
                                                                    std::span<const std::uint8_t> entropy) const {
  // The smallest acceptable blob is 32 bytes: magic, nonce and tag around an empty ciphertext.
  if (blob.size() < std::size(kMagic) + kNonceSize + kTagSize ||
      !std::equal(std::begin(kMagic), std::end(kMagic), blob.begin())) {
    return std::unexpected(std::string("the data is not a sealed blob of this store"));
  }
  // create is false, so opening never makes a key file; a missing file is an error here.
  auto key = derive_key(false);
  if (!key) return std::unexpected(key.error());

  auto nonce = blob.subspan(std::size(kMagic), kNonceSize);
  // The ciphertext is everything between the nonce and the last 16 bytes.
  auto body = blob.subspan(std::size(kMagic) + kNonceSize, blob.size() - std::size(kMagic) - kNonceSize - kTagSize);
  std::array<std::uint8_t, kTagSize> tag;
  std::copy_n(blob.end() - kTagSize, kTagSize, tag.begin());

  Cipher ctx = gcm(*key, nonce, false);
  SecretBytes plaintext(body.size());
  int length = 0;
  // The expected tag must be set before DecryptFinal_ex, which performs the check. A mismatch is
  // returned as an error rather than passed to fatal, and the partly decrypted buffer is dropped
  // with it.
  bool ok = EVP_DecryptUpdate(ctx.get(), nullptr, &length, entropy.data(), static_cast<int>(entropy.size())) == 1 &&
            EVP_DecryptUpdate(ctx.get(), plaintext.data(), &length, body.data(), static_cast<int>(body.size())) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), plaintext.data() + length, &length) == 1;
  if (!ok) {
    return std::unexpected(std::string(
        "the data does not open: it was sealed by another user or machine, for another purpose or context, or it "
        "is damaged"));
  }
  return plaintext;
}

// xdg_base_dir is given the variable name and the relative fallback; its error text is prefixed,
// not replaced.
std::expected<std::filesystem::path, std::string> user_key_file() {
  auto base = common::xdg_base_dir("XDG_STATE_HOME", std::filesystem::path(".local") / "state");
  if (!base) return std::unexpected("no key file location: " + base.error());
  return *base / "wendrilo" / "master.key";
}

}  // namespace linux
}  // namespace wendrilo::device
