#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/evp.h>

namespace wendrilo::lan::hub {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// The hub's long-lived private key.
struct HubKey {
  Pkey key;
  std::vector<std::uint8_t> pkcs8_der;  // what the TLS server is given
  std::vector<std::uint8_t> spki_der;   // what the tills pin
};

// A new ECDSA P-256 key; its PKCS#8 DER is 138 bytes. The error is OpenSSL's text.
std::expected<HubKey, std::string> generate_hub_key();

// The key of the first private-key PEM block of the text (PKCS#8 keys OpenSSL
// can sign with); the error is OpenSSL's text.
std::expected<HubKey, std::string> parse_hub_key(std::string_view pem_text);

// The key file's text: a "PRIVATE KEY" block in CR LF lines.
std::string key_pem(const HubKey& key);

// OpenSSL's text for its most recent error, and the queue emptied.
std::string openssl_error();

}  // namespace wendrilo::lan::hub
