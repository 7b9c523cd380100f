#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/data_protector.h"
#include "device/device_error.h"

namespace wendrilo::device {

// Seals the LAN client's pairing credentials; fails as the secret store does.
class CredentialSealer {
 public:
  virtual ~CredentialSealer() = default;

  virtual std::expected<std::vector<std::uint8_t>, DeviceError> seal(std::span<const std::uint8_t> plaintext) const = 0;
  virtual std::expected<SecretBytes, DeviceError> unseal(std::span<const std::uint8_t> blob) const = 0;
};

// What the LAN credentials are sealed for.
inline constexpr std::string_view kLanCredentialPurpose = "wendrilo-lan-creds-v1";

// Binds the credentials to this device's id: when the id changes, what was
// sealed before no longer opens.
class DeviceCredentialSealer final : public CredentialSealer {
 public:
  explicit DeviceCredentialSealer(std::string device_id,
                                  std::shared_ptr<const DataProtector> protector = system_protector());

  std::expected<std::vector<std::uint8_t>, DeviceError> seal(std::span<const std::uint8_t> plaintext) const override;
  std::expected<SecretBytes, DeviceError> unseal(std::span<const std::uint8_t> blob) const override;

 private:
  std::string device_id_;
  std::shared_ptr<const DataProtector> protector_;
};

}  // namespace wendrilo::device
