/*
 * Creates or loads the hub's private key and keeps beside it the two DER encodings the rest of the
 * hub needs: the PKCS#8 private key and the public key's SubjectPublicKeyInfo.
 */
#include "lan/hub/hub_key.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "lan/hub/pem.h"

namespace wendrilo::lan::hub {

namespace {

// Never asks for a pass phrase: an encrypted key is not a key the hub can use.
int no_passphrase(char*, int, int, void*) { return 0; }

std::expected<HubKey, std::string> describe(Pkey key) {
  HubKey hub{std::move(key), {}, {}};
  // The key is turned into a PKCS#8 structure and encoded. With der null, i2d allocates the
  // output, which is copied into the vector and then wiped before it is freed because it holds the
  // secret.
  PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(hub.key.get());
  unsigned char* der = nullptr;
  const int length = info ? i2d_PKCS8_PRIV_KEY_INFO(info, &der) : -1;
  PKCS8_PRIV_KEY_INFO_free(info);
  if (length <= 0) return std::unexpected(openssl_error());
  hub.pkcs8_der.assign(der, der + length);
  OPENSSL_clear_free(der, static_cast<std::size_t>(length));
  unsigned char* spki = nullptr;
  const int spki_length = i2d_PUBKEY(hub.key.get(), &spki);
  if (spki_length <= 0) return std::unexpected(openssl_error());
  hub.spki_der.assign(spki, spki + spki_length);
  OPENSSL_free(spki);
  return hub;
}

}  // namespace

std::string openssl_error() {
  // Takes one error code from OpenSSL's queue and clears the rest, so a later failure does not
  // report a stale error.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown OpenSSL failure";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

std::expected<HubKey, std::string> generate_hub_key() {
  Pkey key(EVP_EC_gen("P-256"));
  if (!key) return std::unexpected(openssl_error());
  return describe(std::move(key));
}

std::expected<HubKey, std::string> parse_hub_key(std::string_view pem_text) {
  BIO* bio = BIO_new_mem_buf(pem_text.data(), static_cast<int>(pem_text.size()));
  if (bio == nullptr) return std::unexpected(openssl_error());
  Pkey key(PEM_read_bio_PrivateKey(bio, nullptr, no_passphrase, nullptr));
  BIO_free(bio);
  if (!key) return std::unexpected(openssl_error());
  return describe(std::move(key));
}

std::string key_pem(const HubKey& key) { return pem_block("PRIVATE KEY", key.pkcs8_der); }

}  // namespace wendrilo::lan::hub
