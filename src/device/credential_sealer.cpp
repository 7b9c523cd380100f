/*
 * Forwards sealing and unsealing of the LAN pairing credentials to the secret store, passing the
 * protector, the fixed LAN purpose and the device id given at construction.
 */
#include "device/credential_sealer.h"

#include "device/secret_store.h"

namespace wendrilo::device {

DeviceCredentialSealer::DeviceCredentialSealer(std::string device_id,
                                               std::shared_ptr<const DataProtector> protector)
    : device_id_(std::move(device_id)), protector_(std::move(protector)) {}

std::expected<std::vector<std::uint8_t>, DeviceError> DeviceCredentialSealer::seal(
    std::span<const std::uint8_t> plaintext) const {
  // protector_ must not be null; it is dereferenced without a check.
  return seal_secret(*protector_, kLanCredentialPurpose, device_id_, plaintext);
}

std::expected<SecretBytes, DeviceError> DeviceCredentialSealer::unseal(std::span<const std::uint8_t> blob) const {
  return unseal_secret(*protector_, kLanCredentialPurpose, device_id_, blob);
}

}  // namespace wendrilo::device
