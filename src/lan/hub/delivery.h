#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "lan/hub/relay_events.h"

namespace wendrilo::lan::hub {

// Whether a payload key looks like a secret: one of its "_"-separated pieces,
// in any letter case, is a secret word ("pin", "hash", "salt", ...).
bool is_secret_key(std::string_view key);
// Whether an object or array holds a secret key at any depth.
bool holds_secret(const common::json& value);

struct Delivery {
  std::vector<RelayEvent> events;  // payloads filtered
  // The last event looked at, delivered or withheld: where the cursor goes.
  std::int64_t examined_to = 0;
};

// The tenant's events that other tills pushed, after this till's cursor,
// oldest first, at most `limit`; secret-looking members are dropped and an
// event holding a nested secret (or an unreadable payload) is withheld and
// counted. The error is SQLite's text.
std::expected<Delivery, std::string> deliver_events(RelayBuffer& buffer, const std::string& tenant,
                                                    const std::string& device, std::int64_t limit);

// Moves the till's cursor forward to `seq`; it never moves back.
std::expected<void, std::string> advance_cursor(RelayBuffer& buffer, const std::string& tenant,
                                                const std::string& device, std::int64_t seq);

// The delivered events as the pull answer lists them.
common::json event_json(const std::vector<RelayEvent>& events);

}  // namespace wendrilo::lan::hub
