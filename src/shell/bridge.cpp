#include "shell/bridge.h"

#include <fmt/format.h>

#include "shell/message_reader.h"

namespace wendrilo::shell {

namespace {

// Calls travel as JSON text with an id; bytes (ArrayBuffer or a typed array)
// travel as an array of numbers, the call's other parameters as headers. The
// calls made in one turn of the page go as one message, an array of calls, so
// statements sent together cost one crossing. Every message begins with the
// page's token. The answers come back in batches numbered for this page,
// through the message's reply or through deliver(token, number, entries).
constexpr std::string_view kBridgeScript = R"js((() => {
  if (window.__WENDRILO_INTERNALS__) return;
  const pending = new Map();
  let nextId = 1;
  let gathered = [];
  // Drawn once for this page: the shell numbers the batches it sends by it, so
  // a message that the page before this one sent as it went, answered after
  // this page started, takes none of this page's numbers.
  const token = Array.from(crypto.getRandomValues(new Uint8Array(16)), (byte) => byte.toString(16).padStart(2, "0")).join("");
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
  const settle = (id, ok, value) => {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    (ok ? call.resolve : call.reject)(value);
  };
  // The shell's batches of answers and channel messages, each [id, ok, value]
  // or [channel, message], numbered from 1. They come as scripts or as replies
  // to the page's messages, two roads that need not keep their order, so a
  // batch that comes early waits for those before it. A script with another
  // page's token is not for this one.
  let applied = 0;
  const early = new Map();
  const apply = (entries) => {
    for (const entry of entries) {
      try {
        if (entry.length === 3) settle(entry[0], entry[1], entry[2]);
        else window.__WENDRILO_CHANNELS__?.[entry[0]]?.(entry[1]);
      } catch (_) {}
    }
  };
  const deliver = (from, number, entries) => {
    if (from !== token) return;
    if (number !== applied + 1) {
      if (number > applied) early.set(number, entries);
      return;
    }
    apply(entries);
    for (applied = number; early.has(applied + 1); ) {
      const next = early.get(applied + 1);
      early.delete(++applied);
      apply(next);
    }
  };
  const receive = (reply) => {
    if (typeof reply !== "string") return;
    const [number, entries] = JSON.parse(reply);
    deliver(token, number, entries);
  };
  // Sends the calls gathered in this turn. Each was written to text when it
  // was made, so a caller that changes its arguments afterwards changes nothing.
  // Whoever wraps the handler's postMessage must hand on the promise it
  // answers: answers come back through it.
  const send = () => {
    const batch = gathered;
    gathered = [];
    let replied;
    try {
      const text = batch.length === 1 ? batch[0].text : "[" + batch.map((call) => call.text).join(",") + "]";
      replied = window.webkit.messageHandlers.wendrilo.postMessage(token + text);
    } catch (error) {
      for (const call of batch) settle(call.id, false, String(error));
      return;
    }
    Promise.resolve(replied).then(receive, () => {});
  };
  const internals = Object.freeze({
    invoke(cmd, args = {}, options = {}) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        const message = { id, cmd, headers: headersOf(options) };
        const bytes = asBytes(args);
        if (bytes) message.bytes = bytes; else message.args = args === undefined ? {} : args;
        let text;
        try {
          text = JSON.stringify(message);
        } catch (error) {
          reject(String(error));
          return;
        }
        pending.set(id, { resolve, reject });
        gathered.push({ id, text });
        if (gathered.length === 1) queueMicrotask(send);
      });
    },
    deliver,
  });
  Object.defineProperty(window, "__WENDRILO_INTERNALS__", { value: internals });
  Object.defineProperty(window, "__WENDRILO_DESKTOP__", { value: true });
})();)js";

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

std::string answer_entry(std::uint64_t id, bool ok, std::string_view value) {
  return fmt::format("[{},{},{}]", id, ok, value);
}

std::string channel_entry(std::uint64_t channel, std::string_view message) {
  return fmt::format("[{},{}]", channel, message);
}

}  // namespace wendrilo::shell
