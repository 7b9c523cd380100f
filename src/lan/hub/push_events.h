#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "lan/hub/relay_buffer.h"

namespace wendrilo::lan::hub {

// One event of a push as the hub keeps it; the tenant and the till come from
// the request's proven token and authenticated device, never from the body.
struct PushedEvent {
  std::string event_id;
  std::string table_name;
  std::string action;
  std::string row_uid;
  std::string payload;  // compact JSON text
  std::optional<std::string> attested_session;
};

// A staff attestation sent with a push, filed under the session it names.
struct PushedAttestation {
  std::string session_uid;
  std::string token;
};

struct PushBody {
  std::vector<PushedEvent> events;
  std::vector<PushedAttestation> attestations;
};

// The events of a push body, or why it is refused: "`events` must be an
// array" or "every event needs an eventId" (nothing of it is kept then).
// Attestations that name no session are passed over.
std::expected<PushBody, std::string> parse_push_body(const common::json& value);

struct Buffered {
  std::size_t applied = 0;
  std::vector<std::string> duplicates;  // in push order
};

// Stores the events (an id already buffered is a duplicate) and the push's
// attestations in one transaction; an error rolls the whole push back.
std::expected<Buffered, std::string> buffer_events(RelayBuffer& buffer, const std::string& tenant,
                                                   const std::string& device, const PushBody& push);

// Drops the attestations of sessions that no buffered event names any more.
void prune_attestations(RelayBuffer& buffer);

}  // namespace wendrilo::lan::hub
