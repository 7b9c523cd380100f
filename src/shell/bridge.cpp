#include "shell/bridge.h"

#include <fmt/format.h>

namespace wendrilo::shell {

namespace {

// Calls travel as JSON text with an id; bytes (ArrayBuffer or a typed array)
// travel as an array of numbers, the call's other parameters as headers. The
// calls made in one turn of the page go as one message, an array of calls, so
// statements sent together cost one crossing. The answer of each comes back
// through settle(id, ok, value).
constexpr std::string_view kBridgeScript = R"js((() => {
  if (window.__WENDRILO_INTERNALS__) return;
  const pending = new Map();
  let nextId = 1;
  let gathered = [];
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
  const send = () => {
    const batch = gathered;
    gathered = [];
    try {
      const text = batch.length === 1 ? batch[0].text : "[" + batch.map((call) => call.text).join(",") + "]";
      window.webkit.messageHandlers.wendrilo.postMessage(text);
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

}  // namespace

std::string_view bridge_script() { return kBridgeScript; }

namespace {

std::expected<BridgeCall, std::string> call_from_json(const common::ordered_json& m) {
  if (!m.is_object() || !m.contains("id") || !m["id"].is_number_unsigned() || !m.contains("cmd") ||
      !m["cmd"].is_string()) {
    return std::unexpected(std::string("a call needs a numeric id and a command name"));
  }
  BridgeCall call{m["id"].get<std::uint64_t>(), m["cmd"].get<std::string>(), common::ordered_json::object(), {}};
  if (auto headers = m.find("headers"); headers != m.end() && headers->is_object()) {
    for (const auto& [key, value] : headers->items()) {
      if (value.is_string()) call.headers.emplace(key, value.get<std::string>());
    }
  }
  if (auto bytes = m.find("bytes"); bytes != m.end()) {
    auto body = bytes_from_json(*bytes);
    if (!body) return std::unexpected(std::string("bytes must be numbers from 0 to 255"));
    call.body = std::move(*body);
  } else if (auto args = m.find("args"); args != m.end()) {
    call.body = *args;
  }
  return call;
}

}  // namespace

std::expected<std::vector<std::expected<BridgeCall, std::string>>, std::string> parse_bridge_message(
    std::string_view message) {
  auto parsed = common::parse_json<common::ordered_json>(message);
  if (!parsed) return std::unexpected(parsed.error());
  std::vector<std::expected<BridgeCall, std::string>> calls;
  if (!parsed->is_array()) {
    calls.push_back(call_from_json(*parsed));
    return calls;
  }
  calls.reserve(parsed->size());
  for (const auto& element : *parsed) calls.push_back(call_from_json(element));
  return calls;
}

std::string settle_script(std::uint64_t id, bool ok, const common::ordered_json& value) {
  // JSON text is a JavaScript expression; the page's globals are read-only, so
  // the page cannot have replaced the object this calls.
  return fmt::format("window.{}.settle({}, {}, {});", kInternals, id, ok ? "true" : "false", common::dump_json(value));
}

std::string channel_script(std::uint64_t channel, const common::ordered_json& message) {
  return fmt::format("window.{}?.[{}]?.({});", kChannels, channel, common::dump_json(message));
}

}  // namespace wendrilo::shell
