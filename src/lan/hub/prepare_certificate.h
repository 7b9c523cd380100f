#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "lan/hub/cert_error.h"
#include "lan/hub/certificate.h"
#include "lan/hub/interfaces.h"

namespace wendrilo::lan::hub {

// What the TLS server is given, and what the hub shows of it.
struct CertificateMaterial {
  std::filesystem::path data_dir;
  std::string host;
  Der key_pkcs8;
  std::string pin;
  std::vector<std::string> names;
  std::vector<Der> chain;
};

// Keeps "lan-hub-key.pem" and "lan-hub-cert.pem" beside the relay database:
// the key is made once and never replaced; the certificate is remade when the
// names or the key it was made for changed, and reused otherwise.
std::expected<CertificateMaterial, HubCertError> prepare_certificate(const std::filesystem::path& relay_database,
                                                                     const AddressLister& lister = system_addresses);

}  // namespace wendrilo::lan::hub
