#include "shell/bridge.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "shell/message_pieces.h"
#include "shell/message_reader.h"

namespace wendrilo::shell {

namespace {

// Calls travel as JSON text with an id; bytes (ArrayBuffer or a typed array)
// travel as an array of numbers, the call's other parameters as headers. The
// calls made in one turn of the page go as one message, an array of calls, so
// statements sent together cost one crossing. A long message goes in pieces
// (message_pieces.h), each below the size WebKit would carry in shared memory
// of its own: a text of two bytes a character (any beyond Latin-1) in shorter
// ones. The answer of each call comes back through settle(id, ok, value).
constexpr std::string_view kBridgeScript = R"js((() => {
  if (window.__WENDRILO_INTERNALS__) return;
  const pending = new Map();
  let nextId = 1;
  let gathered = [];
  const MOST_CHARACTERS = 67108864;
  const post = (text) => window.webkit.messageHandlers.wendrilo.postMessage(text);
  const postInPieces = (text) => {
    const wide = /[^\x00-\xff]/.test(text);
    const most = wide ? 1600 : 3500;
    if (text.length <= most) return post(text);
    for (let at = 0; at < text.length; ) {
      let end = Math.min(at + most, text.length);
      // A surrogate pair stays in one piece: each piece must read as text.
      const unit = text.charCodeAt(end - 1);
      if (end < text.length && unit >= 0xd800 && unit <= 0xdbff) end -= 1;
      post((at === 0 ? "<" : end === text.length ? ">" : "+") + text.slice(at, end));
      at = end;
    }
  };
  const asBytes = (value) => {
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (ArrayBuffer.isView(value)) return Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
    return null;
  };
  const headersOf = (options) => {
    const out = {};
    if (options && options.headers) new Headers(options.headers).forEach((value, key) => { out[key] = value; });
    return out;
  };
  // Sends the calls gathered in this turn. Each was written to text when it
  // was made, so a caller that changes its arguments afterwards changes nothing.
  // They go together or not at all: a COMMIT may travel behind writes whose
  // answers the page has not seen, and must not arrive without one of them.
  const send = () => {
    const batch = gathered;
    gathered = [];
    try {
      const unwritable = batch.find((call) => call.text === null);
      if (unwritable) throw unwritable.error;
      const text = batch.length === 1 ? batch[0].text : "[" + batch.map((call) => call.text).join(",") + "]";
      if (text.length > MOST_CHARACTERS) throw new Error("the calls are too long to send together");
      postInPieces(text);
    } catch (error) {
      for (const call of batch) {
        const waiting = pending.get(call.id);
        pending.delete(call.id);
        waiting.reject(String(error));
      }
    }
  };
  const internals = Object.freeze({
    invoke(cmd, args = {}, options = {}) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        const message = { id, cmd, headers: headersOf(options) };
        const bytes = asBytes(args);
        if (bytes) message.bytes = bytes; else message.args = args === undefined ? {} : args;
        let text = null;
        let error = null;
        try {
          text = JSON.stringify(message);
        } catch (thrown) {
          error = thrown;
        }
        pending.set(id, { resolve, reject });
        gathered.push({ id, text, error });
        if (gathered.length === 1) queueMicrotask(send);
      });
    },
    settle(id, ok, value) {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      (ok ? call.resolve : call.reject)(value);
    },
  });
  Object.defineProperty(window, "__WENDRILO_INTERNALS__", { value: internals });
  Object.defineProperty(window, "__WENDRILO_DESKTOP__", { value: true });
})();)js";

// The script's pieces are those the shell joins, and the longest message it
// sends (three UTF-8 bytes at most a character) is one the shell keeps whole.
static_assert(kBridgeScript.find(R"js(post((at === 0 ? "<" : end === text.length ? ">" : "+") + text.slice(at, end));)js") !=
                  std::string_view::npos &&
              kFirstPiece == '<' && kLastPiece == '>' && kMorePieces == '+');
static_assert(kBridgeScript.find("const MOST_CHARACTERS = 67108864;") != std::string_view::npos &&
              3 * std::size_t{67108864} <= kMostJoined);

}  // namespace

std::string_view bridge_script() { return kBridgeScript; }

namespace {

std::optional<std::uint64_t> id_of(const common::ordered_json& m) {
  if (!m.is_object()) return std::nullopt;
  auto id = m.find("id");
  if (id == m.end() || !id->is_number_unsigned()) return std::nullopt;
  return id->get<std::uint64_t>();
}

// Takes the call's arguments out of the message rather than copying them;
// `statement` holds them when they were read apart.
std::expected<BridgeCall, UnreadableCall> call_from_json(common::ordered_json& m, StatementArgs* statement) {
  auto id = id_of(m);
  if (!id || !m["cmd"].is_string()) {
    return std::unexpected(UnreadableCall{id, "a call needs a numeric id and a command name"});
  }
  BridgeCall call{*id, m["cmd"].get<std::string>(), common::ordered_json::object(), {}};
  if (auto headers = m.find("headers"); headers != m.end() && headers->is_object()) {
    for (const auto& [key, value] : headers->items()) {
      if (value.is_string()) call.headers.emplace(key, value.get<std::string>());
    }
  }
  if (auto bytes = m.find("bytes"); bytes != m.end()) {
    auto body = bytes_from_json(*bytes);
    if (!body) return std::unexpected(UnreadableCall{id, "bytes must be numbers from 0 to 255"});
    call.body = std::move(*body);
  } else if (statement) {
    call.body = std::move(*statement);
  } else if (auto args = m.find("args"); args != m.end()) {
    call.body = std::move(*args);
  }
  return call;
}

// The ids of the calls in a message that does not read as a whole: the "id"
// member of the message object, or of each object directly in the message
// array, up to where reading stopped. Nothing is built and nesting is only
// counted, so a message of any depth is walked without recursing.
class IdScan final : public nlohmann::json_sax<common::ordered_json> {
 public:
  std::vector<std::uint64_t> ids;

  bool start_object(std::size_t) override { return enter(); }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override {
    if (depth_ == 0) batch_ = true;
    return enter();
  }
  bool end_array() override { return leave(); }
  bool key(string_t& name) override {
    id_next_ = depth_ == (batch_ ? 2u : 1u) && name == "id";
    return true;
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (id_next_) ids.push_back(value);
    return scalar();
  }
  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool string(string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool enter() {
    ++depth_;
    id_next_ = false;
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }
  bool scalar() {
    id_next_ = false;
    return true;
  }

  std::size_t depth_ = 0;
  bool batch_ = false;
  bool id_next_ = false;
};

}  // namespace

std::vector<std::expected<BridgeCall, UnreadableCall>> parse_bridge_message(std::string_view message) {
  std::vector<std::expected<BridgeCall, UnreadableCall>> calls;
  auto read = read_bridge_message(message);
  if (!read) {
    IdScan scan;
    common::ordered_json::sax_parse(message, &scan, common::ordered_json::input_format_t::json, true, false);
    if (scan.ids.empty()) calls.push_back(std::unexpected(UnreadableCall{std::nullopt, read.error()}));
    for (std::uint64_t id : scan.ids) calls.push_back(std::unexpected(UnreadableCall{id, read.error()}));
    return calls;
  }
  auto& statements = read->statements;
  auto next = statements.begin();
  // The arguments read apart for the call at `index`, if any.
  const auto statement_of = [&](std::size_t index) -> StatementArgs* {
    if (next == statements.end() || next->first != index) return nullptr;
    return &(next++)->second;
  };
  auto& parsed = read->value;
  if (!parsed.is_array()) {
    calls.push_back(call_from_json(parsed, statement_of(0)));
    return calls;
  }
  calls.reserve(parsed.size());
  for (std::size_t i = 0; i < parsed.size(); ++i) calls.push_back(call_from_json(parsed[i], statement_of(i)));
  return calls;
}

std::string unreadable_call_text(const UnreadableCall& call) {
  return "the bridge could not read this call: " + call.reason;
}

namespace {

constexpr std::string_view kExecCommand = "wendrilo_db_exec";

const common::ordered_json* exec_args(const std::expected<BridgeCall, UnreadableCall>& call) {
  if (!call || call->command != kExecCommand) return nullptr;
  const auto* args = std::get_if<common::ordered_json>(&call->body);
  return args && args->is_object() ? args : nullptr;
}

// Whether the exec's statement is a BEGIN: its first word, in any case, after any blanks.
bool opens_transaction(const common::ordered_json& args) {
  auto sql = args.find("sql");
  if (sql == args.end() || !sql->is_string()) return false;
  const auto& text = sql->get_ref<const std::string&>();
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos || text.size() - start < 5) return false;
  std::string word = text.substr(start, 5);
  for (char& c : word) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return word == "BEGIN" && (text.size() - start == 5 || !std::isalnum(static_cast<unsigned char>(text[start + 5])));
}

bool commits_whole(const common::ordered_json& args) {
  auto whole = args.find("whole");
  return whole != args.end() && whole->is_boolean() && whole->get<bool>();
}

// The text of a rejection value: a command error's message, a plain text as it is.
std::string rejection_text(const common::ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_object()) {
    auto message = value.find("message");
    if (message != value.end() && message->is_string()) return message->get<std::string>();
  }
  return common::dump_json(value);
}

}  // namespace

std::shared_ptr<BridgeBatch> batch_of(const ParsedCalls& calls) {
  if (calls.size() < 2) return nullptr;
  // A first call that could not be read may have been a BEGIN.
  const auto* first = exec_args(calls.front());
  bool bound = !calls.front() || (first && opens_transaction(*first));
  for (std::size_t i = 1; !bound && i < calls.size(); ++i) {
    const auto* args = exec_args(calls[i]);
    bound = args && commits_whole(*args);
  }
  return bound ? std::make_shared<BridgeBatch>() : nullptr;
}

Settle noting_failure(Settle settle, BatchPlace place) {
  if (!place) return settle;
  return [settle = std::move(settle), place = std::move(place)](bool ok, common::ordered_json value) mutable {
    if (!ok) place.fail(rejection_text(value));
    settle(ok, std::move(value));
  };
}

namespace {

// JSON text is a JavaScript expression; the page's globals are read-only, so
// the page cannot have replaced the object this calls.
constexpr std::string_view kSettleCall = "window.__WENDRILO_INTERNALS__.settle(";
static_assert(kSettleCall.substr(7, kInternals.size()) == kInternals);

constexpr std::string_view kSettleEnd = ");";
// The call, at most 20 digits and ", false, ".
constexpr std::size_t kOpeningRoom = kSettleCall.size() + 20 + 9;

// Writes the script up to the value at `out`, within kOpeningRoom; answers the end.
[[gnu::hot]] char* write_opening(char* out, std::uint64_t id, bool ok) {
  out = std::copy(kSettleCall.begin(), kSettleCall.end(), out);
  out = std::to_chars(out, out + 20, id).ptr;
  const std::string_view outcome = ok ? ", true, " : ", false, ";
  return std::copy(outcome.begin(), outcome.end(), out);
}

}  // namespace

std::string settle_script(std::uint64_t id, bool ok, const common::ordered_json& value) {
  std::string script;
  // Room for a small value and the end.
  script.reserve(kOpeningRoom + 16 + kSettleEnd.size());
  script.resize_and_overwrite(kOpeningRoom, [&](char* text, std::size_t) {
    return static_cast<std::size_t>(write_opening(text, id, ok) - text);
  });
  common::append_json(script, value);
  script += kSettleEnd;
  return script;
}

// Written in one pass, into room made once: every database command's answer
// goes this way.
[[gnu::hot]] void append_resolve_written_script(std::string& out, std::uint64_t id, std::string_view json) {
  const std::size_t at = out.size();
  out.resize_and_overwrite(at + kOpeningRoom + json.size() + kSettleEnd.size(), [&](char* text, std::size_t) {
    char* end = write_opening(text + at, id, true);
    end = std::copy(json.begin(), json.end(), end);
    end = std::copy(kSettleEnd.begin(), kSettleEnd.end(), end);
    return static_cast<std::size_t>(end - text);
  });
}

std::string channel_script(std::uint64_t channel, const common::ordered_json& message) {
  return fmt::format("window.{}?.[{}]?.({});", kChannels, channel, common::dump_json(message));
}

}  // namespace wendrilo::shell
