#pragma once

#include <atomic>
#include <expected>
#include <string>

#include "device/device_error.h"
#include "device/machine_facts.h"

namespace wendrilo::device {

// What the digest is taken over: the facts that could be read, in their fixed
// order, as UTF-8, with one 0x1F byte between neighbours; none when no fact
// could be read.
std::optional<std::string> fingerprint_input(const MachineFacts& facts);

// "WDL-" and the first 12 bytes of the input's SHA-256 in three groups of
// eight upper-case hexadecimal digits.
std::string fingerprint_text(std::string_view input);

// Holds the first fingerprint made successfully; later calls never look at the
// machine again, so the text stays fixed for the life of the process.
class FingerprintCache {
 public:
  FingerprintCache() = default;
  FingerprintCache(const FingerprintCache&) = delete;
  FingerprintCache& operator=(const FingerprintCache&) = delete;
  ~FingerprintCache();

  std::expected<std::string, DeviceError> get(const MachineFacts& facts);

 private:
  std::atomic<const std::string*> cached_{nullptr};
};

// This machine's fingerprint, or HARDWARE_ID_UNAVAILABLE when none of its
// facts can be read.
std::expected<std::string, DeviceError> hardware_fingerprint();

}  // namespace wendrilo::device
