#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "device/device_error.h"
#include "common/data_files.h"
#include "device/data_protector.h"
#include "device/digest.h"

namespace wendrilo::device {

// The one key id the pepper answers to.
inline constexpr std::string_view kPepperKeyId = "offline-pepper";
inline constexpr std::string_view kPepperFileName = common::kPepperFile;
inline constexpr std::size_t kPepperDigestSize = 32;

// What the pepper is sealed for: a fixed prefix and the key id.
std::string pepper_purpose(std::string_view key_id);

// What the pepper depends on outside its file.
struct PepperSources {
  std::expected<std::filesystem::path, std::string> data_dir;
  std::function<std::expected<std::string, DeviceError>()> fingerprint;
  const DataProtector& protector;
};

// HMAC-SHA-256 of the digest under this machine's pepper, made and sealed on
// first use. A pepper file that exists but does not open is never replaced.
std::expected<Sha256, DeviceError> device_pepper_mac(const PepperSources& sources, std::string_view key_id,
                                                          std::span<const std::uint8_t> digest);

}  // namespace wendrilo::device
