#include "lan/hub/prepare_certificate.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <optional>
#include <unistd.h>

#include "common/atomic_file.h"
#include "common/data_files.h"
#include "common/utf8.h"
#include "lan/client/key_pin.h"
#include "lan/hub/host_name.h"

namespace wendrilo::lan::hub {

namespace {

namespace fs = std::filesystem;

// Far above any key or certificate the hub writes; a bigger file is not one.
constexpr std::size_t kMaxFileSize = 1 << 20;

std::unexpected<HubCertError> read_error(const fs::path& path, std::string cause) {
  return std::unexpected(HubCertError{HubCertError::Kind::read, path, std::move(cause)});
}

std::unexpected<HubCertError> create_error(std::string cause) {
  return std::unexpected(HubCertError{HubCertError::Kind::create, {}, std::move(cause)});
}

// The file's UTF-8 text; none when it does not exist.
std::expected<std::optional<std::string>, std::string> read_text(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(std::strerror(errno));
  }
  std::string text;
  char chunk[8192];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string cause = std::strerror(errno);
      ::close(fd);
      return std::unexpected(cause);
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    if (text.size() > kMaxFileSize) {
      ::close(fd);
      return std::unexpected(fmt::format("the file is larger than {} bytes", kMaxFileSize));
    }
  }
  ::close(fd);
  if (!common::is_valid_utf8(text)) return std::unexpected(std::string("the file is not UTF-8 text"));
  return text;
}

fs::path tmp_sibling(const fs::path& target) {
  fs::path tmp = target;
  tmp += ".tmp";
  return tmp;
}

std::expected<HubKey, HubCertError> read_or_make_key(const fs::path& path) {
  auto text = read_text(path);
  if (!text) return read_error(path, text.error());
  if (*text) {
    // A key that does not read is left as it is: replacing it would change the
    // pin every paired till knows.
    auto key = parse_hub_key(**text);
    if (!key) return create_error(key.error());
    return std::move(*key);
  }
  auto key = generate_hub_key();
  if (!key) return create_error(key.error());
  if (auto written = common::create_file_once(path, tmp_sibling(path), key_pem(*key),
                                              fs::perms::owner_read | fs::perms::owner_write);
      !written) {
    return read_error(path, written.error());
  }
  return std::move(*key);
}

std::expected<std::vector<Der>, HubCertError> read_or_make_certificate(const fs::path& path, const HubKey& key,
                                                                       const std::string& pin,
                                                                       const std::vector<std::string>& names) {
  auto text = read_text(path);
  if (!text) return read_error(path, text.error());
  if (*text) {
    const auto comments = stored_comments(**text);
    if (comments.san == fmt::format("{}", fmt::join(names, ",")) && comments.spki == pin) {
      auto chain = stored_chain(**text);
      if (!chain) return std::unexpected(HubCertError{HubCertError::Kind::load, {}, chain.error()});
      return std::move(*chain);
    }
  }
  auto certificate = make_certificate(key, subject_alt_names(names));
  if (!certificate) return create_error(certificate.error());
  if (auto written = common::write_file_atomic(path, tmp_sibling(path), certificate_file_text(names, pin, *certificate));
      !written) {
    return read_error(path, written.error());
  }
  return std::vector<Der>{std::move(*certificate)};
}

}  // namespace

std::expected<CertificateMaterial, HubCertError> prepare_certificate(const fs::path& relay_database,
                                                                     const AddressLister& lister) {
  CertificateMaterial material;
  material.data_dir = relay_database.has_parent_path() ? relay_database.parent_path() : fs::path(".");
  material.host = host_name();
  std::error_code error;
  fs::create_directories(material.data_dir, error);
  if (error) return read_error(material.data_dir, error.message());

  auto key = read_or_make_key(material.data_dir / common::kHubKeyFile);
  if (!key) return std::unexpected(key.error());
  material.key_pkcs8 = key->pkcs8_der;
  material.pin = client::spki_pin(key->spki_der);
  material.names = names_list(material.host, lister);
  auto chain = read_or_make_certificate(material.data_dir / common::kHubCertificateFile, *key, material.pin,
                                        material.names);
  if (!chain) return std::unexpected(chain.error());
  material.chain = std::move(*chain);
  return material;
}

}  // namespace wendrilo::lan::hub
