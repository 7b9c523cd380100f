#pragma once

#include <expected>
#include <memory>

#include <boost/asio/ssl/context.hpp>

#include "lan/hub/cert_error.h"
#include "lan/hub/prepare_certificate.h"

namespace wendrilo::lan::hub {

// The hub's TLS server settings: its key and certificate chain, no client
// certificates, the program's protocol versions, groups and suites, and ALPN
// "http/1.1" only. A chain or key the library refuses is a load error.
std::expected<std::shared_ptr<boost::asio::ssl::context>, HubCertError> server_tls(const CertificateMaterial& material);

}  // namespace wendrilo::lan::hub
