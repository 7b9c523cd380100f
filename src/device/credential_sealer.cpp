#include "device/credential_sealer.h"

#include "device/secret_store.h"

namespace wendrilo::device {

DeviceCredentialSealer::DeviceCredentialSealer(std::string device_id,
                                               std::shared_ptr<const DataProtector> protector)
    : device_id_(std::move(device_id)), protector_(std::move(protector)) {}

std::expected<std::vector<std::uint8_t>, std::string> DeviceCredentialSealer::seal(
    std::span<const std::uint8_t> plaintext) const {
  auto sealed = seal_secret(*protector_, kLanCredentialPurpose, device_id_, plaintext);
  if (!sealed) return std::unexpected(app::command_error_text(sealed.error()));
  return std::move(*sealed);
}

std::expected<SecretBytes, std::string> DeviceCredentialSealer::unseal(std::span<const std::uint8_t> blob) const {
  auto opened = unseal_secret(*protector_, kLanCredentialPurpose, device_id_, blob);
  if (!opened) return std::unexpected(app::command_error_text(opened.error()));
  return std::move(*opened);
}

}  // namespace wendrilo::device
