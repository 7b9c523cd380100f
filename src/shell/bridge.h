#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "shell/bridge_batch.h"
#include "shell/invoke.h"

namespace wendrilo::shell {

// The globals every page of the window gets: the desktop marker and the
// internals object whose invoke(cmd, args, options) returns a promise.
inline constexpr std::string_view kDesktopMarker = "__WENDRILO_DESKTOP__";
inline constexpr std::string_view kInternals = "__WENDRILO_INTERNALS__";
// The script message handler the page posts its calls to.
inline constexpr std::string_view kBridgeChannel = "wendrilo";

// Injected at document start, before any script of the page.
std::string_view bridge_script();

// One call as the page posted it.
struct BridgeCall {
  std::uint64_t id;
  std::string command;
  Body body;
  std::map<std::string, std::string> headers;
};

// A call that could not be taken apart, with its id when that could be read,
// so that the page's promise is settled with the reason instead of waiting.
struct UnreadableCall {
  std::optional<std::uint64_t> id;
  std::string reason;
};

// The calls of one message: a call object, or an array of them that the page
// gathered in one turn. Each element is taken apart on its own, so one that is
// malformed leaves the others whole. A message that does not read as a whole
// gives one unreadable call for each id still found in it, or a single one
// without an id when none is.
std::vector<std::expected<BridgeCall, UnreadableCall>> parse_bridge_message(std::string_view message);

// The bridge's own rejection of a call it could not read.
std::string unreadable_call_text(const UnreadableCall& call);

using ParsedCalls = std::vector<std::expected<BridgeCall, UnreadableCall>>;

// The batch the calls of one message share when they hold a transaction's
// control (see BridgeBatch); null when each goes on its own.
std::shared_ptr<BridgeBatch> batch_of(const ParsedCalls& calls);

// Settles through `settle`, noting a rejection in the call's batch first.
Settle noting_failure(Settle settle, BatchPlace place);

// Hands each call of a message to `route` with its place in the message's
// batch, and each that could not be read to `refuse`, once its batch knows it
// failed.
template <class Route, class Refuse>
void route_message(std::string_view message, Route&& route, Refuse&& refuse) {
  auto calls = parse_bridge_message(message);
  auto batch = batch_of(calls);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i]) {
      BatchPlace place{batch, i, batch ? calls[i]->command : std::string()};
      route(std::move(*calls[i]), std::move(place));
      continue;
    }
    if (batch) batch->fail(i, "unreadable", unreadable_call_text(calls[i].error()));
    refuse(calls[i].error());
  }
}

// The script that settles the page's promise for that id.
std::string settle_script(std::uint64_t id, bool ok, const common::ordered_json& value);
// Appends the script that resolves it with a value already written as compact
// JSON to `out`: an answer is written straight into a buffer its channel reuses.
void append_resolve_written_script(std::string& out, std::uint64_t id, std::string_view json);

// Where the page keeps its callback channels, by id.
inline constexpr std::string_view kChannels = "__WENDRILO_CHANNELS__";

// The script that hands one message to the page's channel; nothing happens when
// the page has closed that channel.
std::string channel_script(std::uint64_t channel, const common::ordered_json& message);

}  // namespace wendrilo::shell
