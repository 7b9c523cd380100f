/*
 * Pairs a till under the pairing lock. An open, unexpired window and a code whose SHA-256 matches
 * the window's digest earn a fresh random credential. The device's record is replaced by one
 * holding the credential's hash, and it is saved before the credential is answered; a failed save
 * undoes the change.
 */
#include "lan/hub/handle_pair.h"

#include <openssl/crypto.h>

#include "common/log.h"
#include "device/secret_bytes.h"
#include "lan/hub/base64.h"
#include "lan/hub/device_id.h"
#include "lan/hub/sha256_hex.h"
#include "lan/hub/strict_json.h"
#include "lan/hub/text.h"

namespace wendrilo::lan::hub {

namespace {

constexpr std::uint32_t kFailuresThatBurn = 5;
constexpr std::size_t kCredentialBytes = 32;

struct PairBody {
  std::string code;
  std::string device_uid;
};

std::optional<PairBody> read_body(std::string_view body) {
  auto parsed = parse_without_repeated_keys(body);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto code = parsed->find("code");
  const auto device = parsed->find("deviceUid");
  if (code == parsed->end() || device == parsed->end() || !code->is_string() || !device->is_string()) {
    return std::nullopt;
  }
  return PairBody{code->get<std::string>(), device->get<std::string>()};
}

HubAnswer refuse(std::string_view reason) {
  common::log_line("LAN pairing refused (" + std::string(reason) + ")");
  return pairing_refused_answer();
}

}  // namespace

HubAnswer handle_pair(HubState& state, std::string_view body) {
  auto request = read_body(body);
  // A body that does not read is refused before the lock is taken, and without a log line.
  if (!request) return pairing_refused_answer();

  std::unique_lock held(state.pairings.lock);
  HubPairings& pairings = state.pairings.value;
  PairingWindow& window = pairings.window;
  const auto now = state.sources.monotonic();
  // Each refusal unlocks first, so its log line is written outside the lock.
  if (!window.deadline) return held.unlock(), refuse("no window");
  if (now >= *window.deadline) {
    window.deadline.reset();
    return held.unlock(), refuse("expired");
  }
  // The device id is checked before the code, so a bad id costs the window none of its tries.
  if (!is_device_id(request->device_uid)) return held.unlock(), refuse("bad device");
  const auto offered = device::sha256({device::bytes_of(trim_space(request->code))});
  if (CRYPTO_memcmp(offered.data(), window.code_digest.data(), offered.size()) != 0) {
    // Failures count from zero, so the fifth wrong code makes them 5 and closes the window.
    if (++window.failures >= kFailuresThatBurn) {
      window.deadline.reset();
      return held.unlock(), refuse("window burned");
    }
    return held.unlock(), refuse("wrong code");
  }
  // A right code closes the window at once, so it admits one pairing even when randomness or
  // saving then fails.
  window.deadline.reset();
  device::SecretBytes random(kCredentialBytes);
  if (!state.sources.random(random)) return held.unlock(), refuse("no randomness");

  const std::string credential = encode_base64url(random);
  // The records and the unsaved flag are copied so that a failed save can put both back.
  const auto before = pairings.records;
  const bool was_unsaved = pairings.unsaved;
  // A till that pairs again loses its old record, and with it its old credential; the new record
  // goes last.
  std::erase_if(pairings.records, [&](const Record& r) { return r.device_uid == request->device_uid; });
  pairings.records.push_back(Record{request->device_uid, sha256_hex(credential), state.sources.unix_seconds()});
  if (!persist_pairings(pairings)) {
    // A till told it is paired while the file lacks it is refused after the
    // next restart, with its changes stranded: it is not granted at all.
    pairings.records = before;
    pairings.unsaved = was_unsaved;
    return pairing_refused_answer();
  }
  held.unlock();
  return json_answer(200, common::json{{"credential", credential},
                                       {"deviceUid", request->device_uid},
                                       {"hubName", state.host}});
}

}  // namespace wendrilo::lan::hub
