/*
 * Loads, saves and edits the list of paired tills kept as a JSON array in the data directory.
 * Loading accepts the file only when every entry reads; otherwise the list starts empty and the
 * file is marked damaged. The first save then copies the file aside as ".bad" before the atomic
 * write replaces it. Every save rewrites the whole list and sets the unsaved flag from its
 * outcome.
 */
#include "lan/hub/hub_pairings.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "common/atomic_file.h"
#include "common/data_files.h"
#include "common/json.h"
#include "common/log.h"
#include "lan/hub/strict_json.h"

namespace wendrilo::lan::hub {

namespace {

using common::json;
namespace fs = std::filesystem;

// Far above any pairings file the hub writes (about 150 bytes a till).
constexpr std::uintmax_t kMaxFileSize = 4 << 20;
constexpr std::string_view kKeptSuffix = ".bad";

// An entry needs all three members with the right types. pairedAt may be negative, but an unsigned
// value above the int64 maximum, such as 9223372036854775808, is refused.
std::optional<Record> read_record(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto device = entry.find("deviceUid");
  const auto hash = entry.find("credentialHash");
  const auto paired = entry.find("pairedAt");
  if (device == entry.end() || hash == entry.end() || paired == entry.end()) return std::nullopt;
  if (!device->is_string() || !hash->is_string() || !paired->is_number_integer()) return std::nullopt;
  if (paired->is_number_unsigned() && paired->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) {
    return std::nullopt;
  }
  return Record{device->get<std::string>(), hash->get<std::string>(), paired->get<std::int64_t>()};
}

// The file's records; none when it does not read.
std::optional<std::vector<Record>> read_records(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  // A file whose size cannot be read, or whose size is above 4 MiB, counts as unreadable without
  // being opened.
  if (error || size > kMaxFileSize) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) return std::nullopt;
  auto parsed = parse_without_repeated_keys(text);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  std::vector<Record> records;
  for (const auto& entry : *parsed) {
    auto record = read_record(entry);
    // One bad entry rejects the whole file, so none of its other records is loaded either.
    if (!record) return std::nullopt;
    records.push_back(std::move(*record));
  }
  return records;
}

// Keeps the damaged file as ".bad" unless a kept copy is there already.
bool keep_damaged(const fs::path& path) {
  fs::path kept = path;
  kept += kKeptSuffix;
  std::error_code error;
  // With no file to keep, or a copy already kept, nothing is copied; the answer is false only when
  // one of these checks itself failed.
  if (!fs::exists(path, error) || fs::exists(kept, error)) return !error;
  fs::copy_file(path, kept, fs::copy_options::none, error);
  if (!error) common::sync_directory(path.parent_path());
  return !error;
}

std::string records_text(const std::vector<Record>& records) {
  common::ordered_json list = common::ordered_json::array();
  for (const auto& record : records) {
    common::ordered_json entry;
    entry["deviceUid"] = record.device_uid;
    entry["credentialHash"] = record.credential_hash;
    entry["pairedAt"] = record.paired_at;
    list.push_back(std::move(entry));
  }
  return common::dump_json(list);
}

}  // namespace

HubPairings load_hub_pairings(const fs::path& data_dir) {
  HubPairings pairings;
  pairings.path = data_dir / common::kHubPairingsFile;
  std::error_code error;
  // Only a file known to be absent gives an empty, undamaged list. An error while checking goes on
  // to reading, which marks the file damaged when it fails.
  if (!fs::exists(pairings.path, error) && !error) return pairings;
  auto records = read_records(pairings.path);
  if (records) {
    pairings.records = std::move(*records);
  } else {
    pairings.damaged_file = true;
  }
  return pairings;
}

bool persist_pairings(HubPairings& pairings) {
  if (pairings.path.empty()) return true;
  // The damaged file is copied aside before anything is written. If that copy fails, nothing is
  // written and the flag stays set for the next save.
  bool saved = !pairings.damaged_file || keep_damaged(pairings.path);
  if (saved) pairings.damaged_file = false;
  saved = saved && common::write_json_atomic(pairings.path, records_text(pairings.records)).has_value();
  pairings.unsaved = !saved;
  if (!saved) common::log_line("LAN hub could not persist its pairings");
  return saved;
}

std::size_t revoke_device(HubPairings& pairings, std::string_view device_uid) {
  const auto removed =
      std::erase_if(pairings.records, [&](const Record& record) { return record.device_uid == device_uid; });
  // The save's outcome is not returned; a failed save leaves unsaved set.
  if (removed > 0) persist_pairings(pairings);
  return removed;
}

}  // namespace wendrilo::lan::hub
