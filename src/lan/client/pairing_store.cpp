/*
 * Reads and writes the till's pairings, kept as a JSON array in its data directory. Reading is all
 * or nothing: parse_entries rejects a non-array or a repeated field, and read_entry rejects an
 * entry with a field missing or of the wrong type. Any rejection makes the whole file read as
 * empty through load_pairings. save_pairings copies an unreadable file aside before replacing it
 * atomically. forget_pairing loads, erases and saves inside the client's with_file lock, as
 * store_pairing does.
 */
#include "lan/client/pairing_store.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <system_error>

#include "common/atomic_file.h"
#include "common/data_files.h"
#include "lan/client/pin_digits.h"

namespace wendrilo::lan::client {

namespace {

using common::json;
using common::ordered_json;

constexpr std::string_view kFileName = common::kLanClientFile;
// Appended to the file's name for the copy kept of a file that does not read.
constexpr std::string_view kKeptCopySuffix = ".bad";

std::optional<std::string> text_at(const json& entry, const char* key) {
  auto found = entry.find(key);
  if (found == entry.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// A value outside [low, high] is refused rather than truncated. An unsigned JSON integer is
// checked against high alone, since it cannot be negative and every caller passes a low bound of 0
// or less.
std::optional<std::int64_t> integer_at(const json& entry, const char* key, std::int64_t low, std::int64_t high) {
  auto found = entry.find(key);
  if (found == entry.end() || !found->is_number_integer()) return std::nullopt;
  if (found->is_number_unsigned()) {
    const auto value = found->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(high)) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  const auto value = found->get<std::int64_t>();
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<Stored> read_entry(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto host = text_at(entry, "host");
  // Bounding the port to 0..65535 keeps the later cast to uint16_t from wrapping: a stored 70000
  // makes the entry unreadable.
  auto port = integer_at(entry, "port", 0, std::numeric_limits<std::uint16_t>::max());
  auto fingerprint = text_at(entry, "fingerprint");
  auto hub_name = text_at(entry, "hubName");
  auto device_uid = text_at(entry, "deviceUid");
  auto sealed = text_at(entry, "sealed");
  auto paired_at = integer_at(entry, "pairedAt", std::numeric_limits<std::int64_t>::min(),
                              std::numeric_limits<std::int64_t>::max());
  // One missing or mistyped field, such as a "port" written as a string, makes the entry
  // unreadable, and read_pairings then rejects the whole file.
  if (!host || !port || !fingerprint || !hub_name || !device_uid || !sealed || !paired_at) return std::nullopt;
  return Stored{std::move(*host), static_cast<std::uint16_t>(*port), std::move(*fingerprint),
                std::move(*hub_name), std::move(*device_uid), std::move(*sealed), *paired_at};
}

// The file's array; none when it is not one or when an entry names one of its
// fields twice (the reader would otherwise keep only the last).
std::optional<json> parse_entries(std::string_view text) {
  static const std::set<std::string, std::less<>> kFields{"host",      "port",   "fingerprint", "hubName",
                                                           "deviceUid", "sealed", "pairedAt"};
  // depth counts open objects only, not arrays, so depth 1 is an entry inside the top-level array;
  // keys of objects nested deeper are not checked.
  int depth = 0;
  std::set<std::string, std::less<>> seen;
  bool repeated = false;
  auto watch = [&](int /*level*/, json::parse_event_t event, json& parsed) {
    using enum json::parse_event_t;
    // Each entry object starts a fresh set of seen fields.
    if (event == object_start && ++depth == 1) seen.clear();
    if (event == object_end) --depth;
    // Only the seven known fields are tracked, so an unknown key that appears twice does not make
    // the file unreadable.
    if (event == key && depth == 1 && kFields.contains(parsed.get_ref<const std::string&>())) {
      repeated |= !seen.insert(parsed.get<std::string>()).second;
    }
    return true;
  };
  // With exceptions off, malformed text yields a discarded value instead of throwing. The callback
  // always returns true, so no value is filtered out.
  json parsed = json::parse(text, watch, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_array() || repeated) return std::nullopt;
  return parsed;
}

ordered_json entry_json(const Stored& stored) {
  ordered_json out;
  out["host"] = stored.host;
  out["port"] = stored.port;
  out["fingerprint"] = stored.fingerprint;
  out["hubName"] = stored.hub_name;
  out["deviceUid"] = stored.device_uid;
  out["sealed"] = stored.sealed;
  out["pairedAt"] = stored.paired_at;
  return out;
}

// The stored pairings, none when there is no file; empty when the file exists
// but does not read.
std::optional<std::vector<Stored>> read_pairings(const std::filesystem::path& data_dir) {
  std::ifstream in(data_dir / kFileName, std::ios::binary);
  // Only a confirmed absence reads as an empty list. A file that exists but cannot be opened, or
  // an error while checking for it, counts as unreadable.
  if (!in) {
    std::error_code error;
    return std::filesystem::exists(data_dir / kFileName, error) || error ? std::nullopt
                                                                           : std::optional(std::vector<Stored>());
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  auto parsed = parse_entries(text);
  if (!parsed) return std::nullopt;
  std::vector<Stored> pairings;
  pairings.reserve(parsed->size());
  for (const auto& entry : *parsed) {
    auto stored = read_entry(entry);
    if (!stored) return std::nullopt;
    pairings.push_back(std::move(*stored));
  }
  return pairings;
}

}  // namespace

std::vector<Stored> load_pairings(const std::filesystem::path& data_dir) {
  // "No file" and "unreadable file" both become an empty list here; only save_pairings tells them
  // apart, through read_pairings.
  return read_pairings(data_dir).value_or(std::vector<Stored>());
}

std::expected<void, std::string> save_pairings(const std::filesystem::path& data_dir,
                                               const std::vector<Stored>& pairings) {
  // With an empty data_dir, the file path is relative to the working directory, so there is
  // nothing to create.
  if (!data_dir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    if (error) return std::unexpected(error.message());
  }
  // When no file exists, read_pairings returns an empty list and no copy is made. A truncated
  // lan-client.json is copied to lan-client.json.bad, overwriting any earlier copy, before the
  // write below replaces it.
  if (!read_pairings(data_dir)) {
    auto kept = data_dir / kFileName;
    kept += kKeptCopySuffix;
    std::error_code error;
    std::filesystem::copy_file(data_dir / kFileName, kept, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return std::unexpected(error.message());
  }
  ordered_json list = ordered_json::array();
  for (const auto& stored : pairings) list.push_back(entry_json(stored));
  return common::write_json_atomic(data_dir / kFileName, common::dump_json(list));
}

bool forget_pairing(LanClient& client, const std::string& host, std::uint16_t port) {
  return client.with_file([&] {
    auto pairings = load_pairings(client.data_dir());
    // Hosts are compared as exact strings, so "HUB.local" does not remove a pairing stored as
    // "hub.local".
    const auto removed = std::erase_if(pairings, [&](const Stored& s) { return s.host == host && s.port == port; });
    // A pairing whose file could not be rewritten is still there, and still counted as paired.
    return removed > 0 && save_pairings(client.data_dir(), pairings).has_value();
  });
}

PairedHub paired_hub_view(const Stored& stored) {
  // A fingerprint that pin_digits cannot read gives an empty pinDigits rather than hiding the
  // pairing.
  return PairedHub{stored.host,     stored.port,       stored.fingerprint, pin_digits(stored.fingerprint).value_or(""),
                   stored.hub_name, stored.device_uid, stored.paired_at};
}

ordered_json paired_hub_json(const PairedHub& hub) {
  ordered_json out;
  out["host"] = hub.host;
  out["port"] = hub.port;
  out["fingerprint"] = hub.fingerprint;
  out["pinDigits"] = hub.pin_digits;
  out["hubName"] = hub.hub_name;
  out["deviceUid"] = hub.device_uid;
  out["pairedAt"] = hub.paired_at;
  return out;
}

}  // namespace wendrilo::lan::client
