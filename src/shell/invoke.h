#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/json.h"
#include "shell/bridge_batch.h"
#include "shell/statement_args.h"

namespace wendrilo::shell {

// Settles one call of the page: ok with a value, or a rejection value.
using Settle = std::move_only_function<void(bool ok, common::ordered_json value)>;
// Resolves one call with a value already written as compact JSON text; the
// text is the command's until the call returns, so a channel that keeps it copies it.
using SettleWritten = std::move_only_function<void(std::string_view json)>;

// The answer channel of one call. It settles exactly once; dropping it unsettled
// would leave the page's promise waiting forever, so that is a fatal error.
class Responder {
 public:
  // A channel without `written` reads written answers back into values.
  explicit Responder(Settle settle, SettleWritten written = {});
  Responder(Responder&& other) noexcept;
  Responder& operator=(Responder&& other) noexcept;
  ~Responder();

  void resolve(common::ordered_json value);
  void reject(common::ordered_json value);
  // Resolves with a value its command wrote straight to text (rows of a
  // select), exactly as dump_json would write that value, so that a large
  // answer is never built as a tree of values only to be written out.
  void resolve_written(std::string_view json);
  bool settled() const { return !settle_; }

 private:
  Settle settle_;
  SettleWritten written_;
};

// A call's arguments: a JSON object, raw bytes when the page sent a byte
// payload, or a statement's text and parameters read straight from the message.
using Body = std::variant<common::ordered_json, std::vector<std::uint8_t>, StatementArgs>;

// The arguments as a JSON value, statement arguments turned into theirs in
// place (for readers that know only values); null for a bytes payload.
common::ordered_json* json_args(Body& body);

// Byte arrays cross the bridge as arrays of numbers from 0 to 255.
using common::bytes_from_json;

// Delivers one message to a callback channel of the page that made the call,
// after every message sent before it and before the call's answer. The page
// names a channel in its arguments as {"__wnChannel": id}.
using ChannelSink = std::function<void(std::uint64_t channel, common::ordered_json message)>;

struct Invoke {
  std::string command;
  Body body;
  Responder responder;
  // Request headers of the call (names in lower case); a bytes payload carries
  // its other parameters here.
  std::map<std::string, std::string> headers = {};
  // Empty where no page listens (headless calls): messages are then dropped.
  ChannelSink channels = {};
  // Where the call stands in a batch that goes as a whole; empty for one on its own.
  BatchPlace batch = {};
};

}  // namespace wendrilo::shell
