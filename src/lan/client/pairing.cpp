/*
 * Builds the pairing request sent to a hub and turns the hub's answer into a stored pairing.
 * pairing_request comes first: its HubRequest pins the connection to the attempt's fingerprint.
 * store_pairing then reads the grant, seals the credential through the client's sealer and
 * rewrites the pairings file under the client's file lock. A failed exchange passes its LanError
 * through unchanged, and each failure of its own becomes a refusal.
 */
#include "lan/client/pairing.h"

#include <chrono>
#include <span>

#include "common/hex.h"
#include "common/json.h"
#include "lan/client/hub_address.h"
#include "lan/client/hub_exchange.h"
#include "lan/client/pin_digits.h"

namespace wendrilo::lan::client {

namespace {

using common::ordered_json;

std::int64_t seconds_since_epoch() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // Clamped at 0 so that a clock set before the epoch stores 0 rather than a negative time.
  return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

struct HubGrant {
  std::string credential;
  std::string hub_name;
};

// What the hub granted, when it answered 200 with a string "credential"; its
// own refusal bodies are not read, nor a body too long to be read whole.
std::optional<HubGrant> read_grant(const HubResponse& response, const std::string& host) {
  if (response.status != 200) return std::nullopt;
  // A body that is not JSON counts as null, which is no grant.
  const auto value = common::parse_json<ordered_json>(response.body).value_or(nullptr);
  if (!value.is_object()) return std::nullopt;
  const auto credential = value.find("credential");
  if (credential == value.end() || !credential->is_string()) return std::nullopt;
  const auto name = value.find("hubName");
  // Without a string "hubName", the pairing is named after the host the till dialled.
  return HubGrant{credential->get<std::string>(),
                  name != value.end() && name->is_string() ? name->get<std::string>() : host};
}

}  // namespace

std::expected<HubRequest, LanError> pairing_request(const PairingAttempt& attempt) {
  // A fingerprint whose pin digits cannot be computed is refused as an invalid host, before any
  // connection is made.
  if (attempt.port == 0 || !is_valid_hub_host(attempt.host) || !pin_digits(attempt.fingerprint)) {
    return std::unexpected(lan_error(refusals::kHostInvalid, std::nullopt));
  }
  ordered_json body;
  body["code"] = attempt.code;
  body["deviceUid"] = attempt.device_uid;
  return HubRequest{.body = common::dump_json(body),
                    .host = attempt.host,
                    .port = attempt.port,
                    .expected_pin = attempt.fingerprint,
                    .method = "POST",
                    .path = "/api/lan/pair",
                    .headers = {{"content-type", "application/json"}, {"accept", "application/json"}},
                    .hub_name = attempt.host};
}

std::expected<PairedHub, LanError> store_pairing(LanClient& client, const PairingAttempt& attempt,
                                                 std::expected<HubResponse, LanError> answer) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  auto grant = read_grant(*answer, attempt.host);
  if (!grant) return std::unexpected(lan_error(refusals::kPairingRefused, std::nullopt));
  // The credential's bytes are sealed exactly as received, with no terminator; the sealed bytes
  // are then stored as lower-case hex.
  const auto* plain = reinterpret_cast<const std::uint8_t*>(grant->credential.data());
  auto sealed = client.sealer().seal({plain, grant->credential.size()});
  if (!sealed) return std::unexpected(lan_error(refusals::kPairStorageFailed, std::nullopt));

  Stored stored{attempt.host,      attempt.port,       attempt.fingerprint, std::move(grant->hub_name),
                attempt.device_uid, common::hex_text(*sealed, common::HexLetters::lower), seconds_since_epoch()};
  // The lock is taken only now that the exchange with the hub is over.
  auto saved = client.with_file([&] {
    auto pairings = load_pairings(client.data_dir());
    std::erase_if(pairings, [&](const Stored& s) { return s.host == attempt.host && s.port == attempt.port; });
    pairings.push_back(stored);
    return save_pairings(client.data_dir(), pairings);
  });
  // The hub has already answered with its grant, but without a saved file the till keeps no
  // pairing.
  if (!saved) return std::unexpected(lan_error(refusals::kPairStorageFailed, std::nullopt));
  return paired_hub_view(stored);
}

}  // namespace wendrilo::lan::client
