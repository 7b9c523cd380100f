/*
 * Keeps one 32-byte random pepper per data directory and uses it as the HMAC-SHA-256 key over
 * caller digests. The pepper is sealed through a DataProtector, with a purpose built from the key
 * id and the machine fingerprint as context. device_pepper_mac validates its inputs, then under
 * one mutex reads the pepper file, opening it when present or making, sealing and saving a new one
 * when absent. A file that exists but cannot be read or opened yields an error and is left
 * untouched.
 */
#include "device/pepper.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <mutex>
#include <optional>
#include <unistd.h>

#include "common/atomic_file.h"
#include "common/private_files.h"
#include "device/random.h"
#include "device/secret_store.h"

namespace wendrilo::device {

namespace {

// The sealing purpose is this prefix plus the key id, e.g. "device-key:offline-pepper".
constexpr std::string_view kPurposePrefix = "device-key:";
constexpr std::size_t kPepperSize = 32;

// Every use of the pepper file, from looking for it to the MAC, is one
// critical section: two first calls must not both make a pepper.
std::mutex pepper_mutex;

std::unexpected<DeviceError> unavailable(std::string text) {
  return std::unexpected(DeviceError(errors::SecretStoreUnavailable{std::move(text)}));
}

// The whole file, or empty when it does not exist. Any other failure is an
// error: only a missing file may be replaced by a new pepper.
std::expected<std::optional<std::vector<std::uint8_t>>, std::string> read_if_present(
    const std::filesystem::path& path) {
  // Only ENOENT means absent; every other open failure is an error, so it never leads to a new
  // pepper.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(std::string(std::strerror(errno)));
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string error = std::strerror(errno);
      ::close(fd);
      return std::unexpected(error);
    }
    if (n == 0) break;
    // The whole file is read regardless of its size; the protector decides whether it is a valid
    // blob.
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

std::expected<SecretBytes, DeviceError> make_pepper(const PepperSources& sources, const std::string& purpose,
                                                          const std::string& fingerprint) {
  // The pepper is sealed and written before it is returned, so a caller never uses a pepper that
  // was not stored.
  SecretBytes pepper(kPepperSize);
  if (auto filled = random_bytes(pepper); !filled) return unavailable("BCryptGenRandom failed: " + filled.error());
  auto sealed = seal_secret(sources.protector, purpose, fingerprint, pepper);
  if (!sealed) return std::unexpected(sealed.error());
  if (auto made = common::make_private_dir(*sources.data_dir); !made) {
    return unavailable("the data directory could not be made: " + made.error().message());
  }
  const auto path = *sources.data_dir / kPepperFileName;
  auto tmp = path;
  tmp += ".new";
  std::string_view blob(reinterpret_cast<const char*>(sealed->data()), sealed->size());
  // The blob is written to the ".new" sibling and then moved over the target by write_file_atomic.
  if (auto saved = common::write_file_atomic(path, tmp, blob); !saved) {
    return unavailable("the sealed pepper could not be saved: " + saved.error());
  }
  return pepper;
}

std::expected<SecretBytes, DeviceError> open_pepper(const PepperSources& sources,
                                                          std::span<const std::uint8_t> blob,
                                                          const std::string& purpose, const std::string& fingerprint) {
  auto pepper = unseal_secret(sources.protector, purpose, fingerprint, blob);
  if (!pepper) return std::unexpected(pepper.error());
  // Guards against a blob that opens but holds a key of the wrong length.
  if (pepper->size() != kPepperSize) {
    return unavailable(fmt::format("the sealed pepper holds {} bytes, expected {}", pepper->size(), kPepperSize));
  }
  return pepper;
}

}  // namespace

// "offline-pepper" gives "device-key:offline-pepper".
std::string pepper_purpose(std::string_view key_id) { return std::string(kPurposePrefix) + std::string(key_id); }

std::expected<Sha256, DeviceError> device_pepper_mac(const PepperSources& sources, std::string_view key_id,
                                                          std::span<const std::uint8_t> digest) {
  // Checks run in order: data directory, fingerprint, key id, then digest size. All of them run
  // before the lock is taken, so bad input never touches the file.
  if (!sources.data_dir) return unavailable("no app data directory: " + sources.data_dir.error());
  auto fingerprint = sources.fingerprint();
  if (!fingerprint) return std::unexpected(fingerprint.error());
  if (key_id != kPepperKeyId) {
    return unavailable(fmt::format("unknown device key id \"{}\"; this door answers only to \"{}\"", key_id,
                                   kPepperKeyId));
  }
  if (digest.size() != kPepperDigestSize) {
    return unavailable(fmt::format("the pepper takes a {}-byte digest, got {}", kPepperDigestSize, digest.size()));
  }

  // Held through reading, making or opening, and the HMAC itself.
  std::lock_guard lock(pepper_mutex);
  const std::string purpose = pepper_purpose(key_id);
  auto existing = read_if_present(*sources.data_dir / kPepperFileName);
  if (!existing) return unavailable("the sealed pepper could not be read: " + existing.error());
  // An empty optional (no file) makes a pepper; any file present is opened, never overwritten.
  auto pepper = *existing ? open_pepper(sources, **existing, purpose, *fingerprint)
                          : make_pepper(sources, purpose, *fingerprint);
  if (!pepper) return std::unexpected(pepper.error());
  // The pepper's bytes are zeroed when it goes out of scope, before the lock is released.
  return hmac_sha256(*pepper, digest);
}

}  // namespace wendrilo::device
