/*
 * Creates the hub's self-signed X.509 certificate with OpenSSL and reads back the file it is kept
 * in. make_certificate fills a new certificate step by step (version, random serial, alternative
 * names, a subject that is also the issuer, fixed validity, public key), signs it with the hub key
 * and returns DER. certificate_file_text puts two comment lines naming the alternative names and
 * the pin before that DER's PEM block. stored_comments and stored_chain split such a file with
 * lines_of: the first picks out those comment lines, and the second decodes each BEGIN/END block's
 * base64 body.
 */
#include "lan/hub/certificate.h"

#include <memory>

#include <arpa/inet.h>
#include <fmt/format.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <fmt/ranges.h>

#include "lan/hub/base64.h"
#include "lan/hub/pem.h"
#include "lan/hub/text.h"

namespace wendrilo::lan::hub {

namespace {

struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct NamesFree {
  void operator()(GENERAL_NAMES* names) const { GENERAL_NAMES_free(names); }
};

constexpr std::string_view kSanComment = "# wendrilo-san: ";
constexpr std::string_view kSpkiComment = "# wendrilo-spki: ";
constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

// The file's lines split at LF, a CR before the LF removed.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The end check keeps a CR on a last line that has no LF: "a\r\nb\r" splits into "a" and
    // "b\r".
    if (line.ends_with('\r') && end != std::string_view::npos) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Converts one AltName into a GENERAL_NAME that the caller owns. An ip kind is parsed by
// a2i_IPADDRESS, and any other kind is stored as a DNS IA5 string. Any allocation or parse failure
// returns null after freeing what was built.
GENERAL_NAME* general_name(const AltName& name) {
  GENERAL_NAME* general = GENERAL_NAME_new();
  if (general == nullptr) return nullptr;
  if (name.kind == AltName::Kind::ip) {
    ASN1_OCTET_STRING* ip = a2i_IPADDRESS(name.value.c_str());
    if (ip == nullptr) {
      GENERAL_NAME_free(general);
      return nullptr;
    }
    // set0 hands ip over to general, so only general is freed from here on.
    GENERAL_NAME_set0_value(general, GEN_IPADD, ip);
  } else {
    ASN1_IA5STRING* dns = ASN1_IA5STRING_new();
    if (dns == nullptr || ASN1_STRING_set(dns, name.value.data(), static_cast<int>(name.value.size())) != 1) {
      ASN1_IA5STRING_free(dns);
      GENERAL_NAME_free(general);
      return nullptr;
    }
    GENERAL_NAME_set0_value(general, GEN_DNS, dns);
  }
  return general;
}

bool add_alt_names(X509* certificate, const std::vector<AltName>& names) {
  std::unique_ptr<GENERAL_NAMES, NamesFree> list(GENERAL_NAMES_new());
  if (!list) return false;
  for (const auto& name : names) {
    GENERAL_NAME* general = general_name(name);
    // Frees the name the stack did not take; names already pushed are freed with the list by its
    // deleter.
    if (general == nullptr || sk_GENERAL_NAME_push(list.get(), general) == 0) {
      GENERAL_NAME_free(general);
      return false;
    }
  }
  // The list is encoded into a non-critical extension, so the unique_ptr still frees the list
  // afterwards.
  return X509_add1_ext_i2d(certificate, NID_subject_alt_name, list.get(), 0, X509V3_ADD_DEFAULT) == 1;
}

bool set_subject(X509* certificate) {
  X509_NAME* subject = X509_get_subject_name(certificate);
  auto add = [&](const char* field, const char* value) {
    return X509_NAME_add_entry_by_txt(subject, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value), -1,
                                      -1, 0) == 1;
  };
  // The subject is filled first and then copied as the issuer, which makes the certificate
  // self-issued; a length of -1 takes each value up to its NUL.
  return add("CN", "Wendrilo LAN hub") && add("O", "Wendrilo") && X509_set_issuer_name(certificate, subject) == 1;
}

bool set_validity(X509* certificate) {
  return ASN1_TIME_set_string_X509(X509_getm_notBefore(certificate), "20200101000000Z") == 1 &&
         ASN1_TIME_set_string_X509(X509_getm_notAfter(certificate), "20450101000000Z") == 1;
}

// A 64-bit random serial with its top bit forced to one, so its length is always exactly 64 bits.
// BN_free runs whether or not the steps succeeded.
bool set_serial(X509* certificate) {
  BIGNUM* serial = BN_new();
  bool ok = serial && BN_rand(serial, 64, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY) == 1 &&
            BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(certificate)) != nullptr;
  BN_free(serial);
  return ok;
}

}  // namespace

std::expected<Der, std::string> make_certificate(const HubKey& key, const std::vector<AltName>& names) {
  std::unique_ptr<X509, X509Free> certificate(X509_new());
  // The && chain stops at the first failing step. Signing comes last because it covers every field
  // set before it, and it needs key.key to hold the private key.
  const bool built = certificate && X509_set_version(certificate.get(), X509_VERSION_3) == 1 &&
                     set_serial(certificate.get()) && add_alt_names(certificate.get(), names) &&
                     set_subject(certificate.get()) && set_validity(certificate.get()) &&
                     X509_set_pubkey(certificate.get(), key.key.get()) == 1 &&
                     X509_sign(certificate.get(), key.key.get(), EVP_sha256()) > 0;
  if (!built) return std::unexpected(openssl_error());
  unsigned char* der = nullptr;
  // With a null output pointer, i2d_X509 allocates the buffer itself; the bytes are copied into
  // Der and the buffer is released with OPENSSL_free.
  const int length = i2d_X509(certificate.get(), &der);
  if (length <= 0) return std::unexpected(openssl_error());
  Der out(der, der + length);
  OPENSSL_free(der);
  return out;
}

std::string certificate_file_text(const std::vector<std::string>& names, std::string_view pin, const Der& certificate) {
  return fmt::format("{}{}\n{}{}\n{}", kSanComment, fmt::join(names, ","), kSpkiComment, pin,
                     pem_block("CERTIFICATE", certificate));
}

// Only the first line of each kind counts, and later repeats are ignored. Both kinds may appear
// anywhere in the file, in either order.
StoredComments stored_comments(std::string_view file_text) {
  StoredComments comments;
  bool san_seen = false;
  bool spki_seen = false;
  for (auto line : lines_of(file_text)) {
    if (!san_seen && line.starts_with(kSanComment)) {
      comments.san = trim_space(line.substr(kSanComment.size()));
      san_seen = true;
    } else if (!spki_seen && line.starts_with(kSpkiComment)) {
      comments.spki = trim_space(line.substr(kSpkiComment.size()));
      spki_seen = true;
    }
  }
  return comments;
}

// Joins the base64 lines between a BEGIN line and the next END line. A second BEGIN before an END
// discards what was collected so far. Lines outside a block, the comment lines among them, are
// ignored, and a block still open at the end of the file is dropped.
std::expected<std::vector<Der>, std::string> stored_chain(std::string_view file_text) {
  std::vector<Der> chain;
  bool open = false;
  std::string collected;
  for (auto line : lines_of(file_text)) {
    if (line.starts_with(kBegin)) {
      open = true;
      collected.clear();
    } else if (line.starts_with(kEnd)) {
      // An end line with no block open has nothing to close.
      if (!open) continue;
      auto der = decode_stored_base64(collected);
      // The first block that fails to decode fails the whole chain with the decoder's message.
      if (!der) return std::unexpected(der.error());
      chain.push_back(std::move(*der));
      open = false;
    } else if (open) {
      // Each body line is trimmed before it is appended, so indented PEM still decodes.
      collected += trim_space(line);
    }
  }
  // An error whenever no block was closed, so a success always holds at least one DER.
  if (chain.empty()) return std::unexpected(std::string("no certificate in the stored PEM"));
  return chain;
}

}  // namespace wendrilo::lan::hub
