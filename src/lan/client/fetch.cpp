/*
 * Turns a front-end fetch into the HubRequest that send_to_hub carries. It checks the address,
 * then looks up the pairing for that exact host and port under the client's file lock, and opens
 * its sealed credential. The caller's headers are cut down to an allowed set, and the device id
 * and pairing credential are added to them. A credential that no longer opens makes the pairing
 * forgotten and gives the same refusal as an unpaired address. pairing_gone reads a hub's answer
 * to tell when the hub no longer knows this pairing.
 */
#include "lan/client/fetch.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/hex.h"
#include "common/utf8.h"
#include "lan/client/ascii_text.h"
#include "lan/client/hub_address.h"
#include "lan/client/pairing_store.h"
#include "lan/client/plain_path.h"

namespace wendrilo::lan::client {

namespace {

// Matched in any letter case. The pairing header is deliberately absent, so a caller can never
// supply its own credential.
constexpr std::array<std::string_view, 4> kAllowedHeaders{"authorization", "content-type", "accept", "x-device-id"};
// Also in the allowed list, so a caller's own x-device-id survives filtering and keeps the stored
// one from being added.
constexpr std::string_view kDeviceIdHeader = "x-device-id";
constexpr std::string_view kPairingHeader = "X-Wendrilo-Pairing";

// CR, LF or space would end or split the request target, so such paths are refused before the
// plain-path check.
bool path_is_usable(std::string_view path) {
  return path.find_first_of("\r\n ") == std::string_view::npos && is_plain_path(path);
}

// The pairing's credential in clear; none when it no longer opens.
std::optional<std::string> open_credential(const LanClient& client, const Stored& stored) {
  // The stored credential is hex text; bad hex counts as not opening, just like a failed unseal.
  auto sealed = common::read_hex(stored.sealed);
  if (!sealed) return std::nullopt;
  auto opened = client.sealer().unseal(*sealed);
  if (!opened) return std::nullopt;
  // The credential becomes a header value, so bytes that are not valid UTF-8 are also treated as
  // not opening.
  std::string credential(opened->begin(), opened->end());
  if (!common::is_valid_utf8(credential)) return std::nullopt;
  return credential;
}

}  // namespace

// Keeps order and duplicates: {Accept, Cookie, ACCEPT} gives {Accept, ACCEPT}.
Headers forwarded_headers(const Headers& headers) {
  Headers kept;
  for (const auto& header : headers) {
    const bool allowed = std::ranges::any_of(
        kAllowedHeaders, [&](std::string_view name) { return equals_ascii_lowered(header.first, name); });
    if (allowed) kept.push_back(header);
  }
  return kept;
}

// {"message":5}, an array or a missing key each give none.
std::optional<std::string> hub_error_message(const common::json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto message = value.find("message");
  if (message == value.end() || !message->is_string()) return std::nullopt;
  return message->get<std::string>();
}

std::expected<HubRequest, LanError> fetch_hub_request(LanClient& client, const FetchRequest& request) {
  // Bad addresses are refused without a hub name.
  if (request.port == 0 || !is_valid_hub_host(request.host) || !path_is_usable(request.path)) {
    return std::unexpected(lan_error(refusals::kHostInvalid, std::nullopt));
  }
  // The first entry whose host string and port match exactly wins.
  auto stored = client.with_file([&]() -> std::optional<Stored> {
    for (auto& entry : load_pairings(client.data_dir())) {
      if (entry.host == request.host && entry.port == request.port) return std::move(entry);
    }
    return std::nullopt;
  });
  // Names the requested host, since no stored hub name may exist.
  const auto not_paired = std::unexpected(lan_error(refusals::kNotPaired, request.host));
  if (!stored) return not_paired;
  auto credential = open_credential(client, *stored);
  if (!credential) {
    forget_pairing(client, request.host, request.port);
    return not_paired;
  }

  auto headers = forwarded_headers(request.headers);
  const bool has_device_id = std::ranges::any_of(
      headers, [](const auto& header) { return equals_ascii_lowered(header.first, kDeviceIdHeader); });
  // Appended only when the caller sent none.
  if (!has_device_id) headers.emplace_back(kDeviceIdHeader, stored->device_uid);
  headers.emplace_back(kPairingHeader, std::move(*credential));
  // The stored fingerprint becomes the pin that the connection must match.
  return HubRequest{.body = request.body,
                    .host = request.host,
                    .port = request.port,
                    .expected_pin = std::move(stored->fingerprint),
                    .method = request.method,
                    .path = request.path,
                    .headers = std::move(headers),
                    .hub_name = std::move(stored->hub_name)};
}

bool pairing_gone(const HubResponse& response) {
  // Other statuses return false without parsing the body.
  if (response.status != 401 && response.status != 503) return false;
  // A body that is not JSON carries no message.
  const auto message = hub_error_message(common::parse_json(response.body).value_or(nullptr));
  // Status and message must pair up: a 401 carrying "lan_hub_pairing_unknown" is false.
  return (response.status == 401 && message == "device_revoked") ||
         (response.status == 503 && message == "lan_hub_pairing_unknown");
}

}  // namespace wendrilo::lan::client
