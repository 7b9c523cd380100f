#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "device/secret_bytes.h"

namespace wendrilo::device {

// The platform's sealing of small secrets for the current user on this
// machine. What is sealed with an entropy opens only with the same entropy.
// Errors are the platform's own text.
class DataProtector {
 public:
  virtual ~DataProtector() = default;

  virtual std::expected<std::vector<std::uint8_t>, std::string> protect(
      std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> entropy) const = 0;
  virtual std::expected<SecretBytes, std::string> unprotect(std::span<const std::uint8_t> blob,
                                                            std::span<const std::uint8_t> entropy) const = 0;
};

// This platform's protector for the current user.
std::shared_ptr<const DataProtector> system_protector();

// Makes the protector's own files, where it keeps any, readable by the current
// user only; for files made before that was the rule. Failures are logged.
void make_protector_files_private();

}  // namespace wendrilo::device
