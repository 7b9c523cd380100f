#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "device/device_error.h"
#include "device/data_protector.h"
#include "device/digest.h"

namespace wendrilo::device {

// Names this store and its format; part of every entropy, never stored.
inline constexpr std::string_view kStoreTag = "wendrilo-secret-store-v1";

// SHA-256 of tag, 0x1F, purpose, 0x1F, context: binds a sealed blob to what it
// is for and what it belongs to.
Sha256 secret_store_entropy(std::string_view purpose, std::string_view context);

std::expected<std::vector<std::uint8_t>, DeviceError> seal_secret(const DataProtector& protector,
                                                                        std::string_view purpose,
                                                                        std::string_view context,
                                                                        std::span<const std::uint8_t> plaintext);

std::expected<SecretBytes, DeviceError> unseal_secret(const DataProtector& protector, std::string_view purpose,
                                                            std::string_view context,
                                                            std::span<const std::uint8_t> blob);

}  // namespace wendrilo::device
