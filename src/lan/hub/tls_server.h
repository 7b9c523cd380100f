#pragma once

#include <array>
#include <expected>
#include <memory>

#include <boost/asio/ssl/context.hpp>

#include "lan/hub/cert_error.h"
#include "lan/hub/prepare_certificate.h"

namespace wendrilo::lan::hub {

// The keys that seal session tickets: one set for all of the hub's contexts,
// so that a ticket one worker issued resumes on the other. Each copy is wiped
// when it ends; the contexts keep their own.
struct TicketKeys {
  std::array<unsigned char, 80> bytes{};
  ~TicketKeys();
};
std::expected<TicketKeys, HubCertError> new_ticket_keys();

// One worker's TLS server settings, in an OpenSSL library context of their
// own: the hub's key and certificate chain, no client certificates, the
// program's protocol versions, groups and suites, ALPN "http/1.1" only, and
// the given ticket keys. A chain or key the library refuses is a load error.
std::expected<std::shared_ptr<boost::asio::ssl::context>, HubCertError> server_tls(const CertificateMaterial& material,
                                                                                  const TicketKeys& tickets);

}  // namespace wendrilo::lan::hub
