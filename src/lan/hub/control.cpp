/*
 * Runs the LAN hub's lifecycle for the app: it stores the enabled flag and bind address in a JSON
 * settings file, checks a requested interface, and starts or stops a RunningHub to match.
 * HubControl::Core keeps the boot data, the running hub and the last start error behind separate
 * mutexes. configure writes the file, stops any running hub, then calls start, which builds a
 * HubConfig with the cloud URL, database path, derived hub id and web root and launches it.
 * settings_view, status, open_pairing and revoke_pairing read or act on the running hub under
 * running_lock, returning null or 0 when there is none.
 */
#include "lan/hub/control.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <unistd.h>

#include "common/atomic_file.h"
#include "common/log.h"
#include "common/utf8.h"
#include "device/digest.h"
#include "lan/client/pin_digits.h"
#include "lan/hub/host_name.h"
#include "lan/hub/interfaces.h"
#include "lan/hub/pairing_control.h"
#include "lan/hub/status.h"
#include "lan/hub/strict_json.h"
#include "lan/hub/text.h"

namespace wendrilo::lan::hub {

namespace {

namespace fs = std::filesystem;
using common::ordered_json;

constexpr std::string_view kSettingsFile = "lan-hub-settings.json";
// 32 symbols, one per 5-bit value; the letters I, L, O and U are left out.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// None when the variable is unset or not valid UTF-8, so a mangled value counts as unset.
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !common::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

// A set but blank value such as "  " falls back to the default; a non-blank value is used
// untrimmed.
std::string cloud_url(std::string_view fallback) {
  auto set = env("WENDRILO_CLOUD_URL");
  if (set && !trim_space(*set).empty()) return *set;
  return std::string(fallback);
}

bool names_directory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The first candidate that is an existing directory wins: WENDRILO_LAN_WEB_ROOT, then
// resource_dir/lan-web, then lan-web beside the running executable found through /proc/self/exe,
// then ../lan-web from the project directory. None when no candidate is a directory.
std::optional<fs::path> web_root(const HubBoot& boot) {
  if (auto set = env("WENDRILO_LAN_WEB_ROOT"); set && names_directory(*set)) return fs::path(*set);
  if (boot.resource_dir && names_directory(*boot.resource_dir / "lan-web")) return *boot.resource_dir / "lan-web";
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (!error && executable.has_parent_path() && names_directory(executable.parent_path() / "lan-web")) {
    return executable.parent_path() / "lan-web";
  }
  // weakly_canonical folds the ".." so the returned path is normalised.
  const fs::path project = fs::weakly_canonical(fs::path(WENDRILO_PROJECT_DIR) / "../lan-web", error);
  if (!error && names_directory(project)) return project;
  return std::nullopt;
}

ordered_json refused(const HubRefusal& refusal) {
  ordered_json out;
  out["kind"] = "refused";
  out["code"] = refusal.code;
  out["ar"] = refusal.ar;
  out["en"] = refusal.en;
  return out;
}

std::string settings_text(bool enabled, const std::optional<std::string>& bind) {
  ordered_json file;
  file["enabled"] = enabled;
  file["bind"] = bind ? ordered_json(*bind) : ordered_json(nullptr);
  // Indented by two spaces; with replace, invalid UTF-8 in bind is written as U+FFFD instead of
  // throwing.
  return file.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace

bool is_dotted_ipv4(std::string_view text) {
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty() || part.size() > 3 || !std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    if (part.size() > 1 && part[0] == '0') return false;
    // Parts are at most three digits by now, so stoi cannot overflow.
    if (std::stoi(std::string(part)) > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

// Derives a 26-character id from SHA-256 of "wendrilo-lan-hub:" plus the device id. The first 130
// digest bits are read most significant first in 5-bit groups, and each group indexes kAlphabet. A
// digest whose first byte is 0xA5 (10100101) starts with group 10100 = 20, giving 'M'.
std::string hub_id_for(const std::string& device_id) {
  const std::string input = "wendrilo-lan-hub:" + device_id;
  const auto digest =
      device::sha256({std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size())});
  std::string id;
  for (int group = 0; group < 26; ++group) {
    unsigned value = 0;
    for (int bit = group * 5; bit < group * 5 + 5; ++bit) value = (value << 1) | ((digest[bit / 8] >> (7 - bit % 8)) & 1);
    id += kAlphabet[value];
  }
  return id;
}

// An unreadable file, invalid UTF-8, malformed JSON or a repeated key, a non-object, or a field of
// the wrong type yields default settings as a whole. A field that is missing keeps its default,
// and a null bind leaves bind empty.
HubSettings read_hub_settings(const fs::path& data_dir) {
  std::ifstream in(data_dir / kSettingsFile, std::ios::binary);
  if (!in) return {};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!common::is_valid_utf8(text)) return {};
  auto parsed = parse_without_repeated_keys(text);
  if (!parsed || !parsed->is_object()) return {};
  HubSettings settings;
  if (const auto enabled = parsed->find("enabled"); enabled != parsed->end()) {
    if (!enabled->is_boolean()) return {};
    settings.enabled = enabled->get<bool>();
  }
  if (const auto bind = parsed->find("bind"); bind != parsed->end()) {
    if (bind->is_string()) {
      settings.bind = bind->get<std::string>();
    } else if (!bind->is_null()) {
      return {};
    }
  }
  return settings;
}

// Configure calls are serialised by `configuring`, taken before `running`;
// nesting is `running`, then `last_error`, then the hub's pairing lock.
struct HubControl::Core {
  // Empty when the hub has no boot data; start then does nothing and configure refuses.
  std::optional<HubBoot> boot;
  std::string default_cloud_url;
  ServerLimits limits;
  std::mutex configuring;
  std::mutex running_lock;
  // Non-null while a launched hub has not yet been stopped.
  std::unique_ptr<RunningHub> running;
  std::mutex last_error_lock;
  std::optional<std::string> last_error;
};

HubControl::HubControl(std::optional<HubBoot> boot, std::string default_cloud_url, ServerLimits limits)
    : core_(std::make_unique<Core>()) {
  core_->boot = std::move(boot);
  core_->default_cloud_url = std::move(default_cloud_url);
  core_->limits = limits;
}

HubControl::HubControl(HubControl&&) noexcept = default;

// A moved-from HubControl has no core and has nothing to stop.
HubControl::~HubControl() {
  if (!core_) return;
  std::lock_guard held(core_->running_lock);
  if (core_->running) stop_hub(std::move(core_->running));
}

void HubControl::set_last_error(std::optional<std::string> text) {
  std::lock_guard held(core_->last_error_lock);
  core_->last_error = std::move(text);
}

// Without boot data this returns silently and records no error. A missing or malformed bind
// records an error and launches nothing.
void HubControl::start(const HubSettings& settings) {
  if (!core_->boot) return;
  if (!settings.bind || !is_dotted_ipv4(*settings.bind)) {
    set_last_error("no valid interface address is configured");
    return;
  }
  HubConfig config;
  config.cloud_url = cloud_url(core_->default_cloud_url);
  config.database = core_->boot->data_dir / "lan-hub.sqlite3";
  config.hub_id = hub_id_for(core_->boot->device_id);
  config.web_root = web_root(*core_->boot);
  config.bind = *settings.bind;
  config.port = kPort;
  config.limits = core_->limits;
  auto launched = launch_hub(config);
  if (!launched) {
    common::log_line("LAN hub is off: " + launched.error().text());
    set_last_error(launched.error().text());
    return;
  }
  const std::string shown = *settings.bind == "0.0.0.0" ? "127.0.0.1" : *settings.bind;
  std::fputs(fmt::format("[wendrilo] LAN hub on https://{}:{} (advertising {})\n", shown, (*launched)->port(),
                         kServiceType)
                 .c_str(),
             stdout);
  std::fflush(stdout);
  set_last_error(std::nullopt);
  std::lock_guard held(core_->running_lock);
  // A hub already stored is stopped under the lock before the new one replaces it.
  if (core_->running) stop_hub(std::move(core_->running));
  core_->running = std::move(*launched);
}

ordered_json HubControl::settings_view() {
  // Read from the file, so the view shows the last saved settings even when they failed to start.
  const HubSettings settings = core_->boot ? read_hub_settings(core_->boot->data_dir) : HubSettings{};
  std::lock_guard running(core_->running_lock);
  // Taken in the nesting order, running and then last_error.
  std::lock_guard last(core_->last_error_lock);
  ordered_json view;
  view["enabled"] = settings.enabled;
  view["bind"] = settings.bind ? ordered_json(*settings.bind) : ordered_json(nullptr);
  view["listening"] = core_->running != nullptr;
  view["startError"] = core_->last_error ? ordered_json(*core_->last_error) : ordered_json(nullptr);
  ordered_json interfaces = ordered_json::array();
  for (const auto& entry : usable_interfaces()) interfaces.push_back(interface_json(entry));
  view["interfaces"] = std::move(interfaces);
  view["hubName"] = host_name();
  view["defaultPort"] = kPort;
  ordered_json paired = ordered_json::array();
  if (core_->running) {
    HubState& state = core_->running->state();
    view["port"] = core_->running->port();
    view["fingerprint"] = state.pin;
    auto digits = client::pin_digits(state.pin);
    view["pinDigits"] = digits ? ordered_json(*digits) : ordered_json(nullptr);
    view["pairingOpen"] = pairing_open(state);
    std::vector<Record> records;
    {
      // Records are copied under the pairing lock, which is released before sorting and building
      // JSON.
      std::lock_guard pairings(state.pairings.lock);
      records = state.pairings.value.records;
    }
    // stable_sort keeps stored order among records with the same paired_at.
    std::ranges::stable_sort(records, {}, &Record::paired_at);
    for (const auto& record : records) {
      ordered_json item;
      item["deviceUid"] = record.device_uid;
      item["pairedAt"] = record.paired_at;
      paired.push_back(std::move(item));
    }
  } else {
    view["port"] = nullptr;
    view["fingerprint"] = nullptr;
    view["pinDigits"] = nullptr;
    view["pairingOpen"] = false;
  }
  view["paired"] = std::move(paired);
  return view;
}

ordered_json HubControl::configure(bool enabled, std::optional<std::string> bind) {
  if (!core_->boot) return refused(kSettingsUnsaved);
  std::lock_guard serial(core_->configuring);
  if (bind) bind = std::string(trim_space(*bind));
  if (bind && bind->empty()) bind.reset();
  if (enabled) {
    if (!bind) return refused(kInterfaceRequired);
    if (!is_dotted_ipv4(*bind) || *bind == "0.0.0.0" || *bind == "255.255.255.255") return refused(kInterfaceInvalid);
    // is_dotted_ipv4 has already shown the first part to be one to three digits of at most 255.
    const int first = std::stoi(bind->substr(0, bind->find('.')));
    if (first >= 224 && first <= 239) return refused(kInterfaceInvalid);
    const auto interfaces = usable_interfaces();
    if (first != 127 && std::ranges::none_of(interfaces, [&](const auto& entry) { return entry.address == *bind; })) {
      return refused(kInterfaceUnknown);
    }
  }
  std::error_code error;
  // The file is saved before the running hub is touched, so a failed save leaves the hub as it
  // was.
  fs::create_directories(core_->boot->data_dir, error);
  if (error || !common::write_json_atomic(core_->boot->data_dir / kSettingsFile, settings_text(enabled, bind))) {
    return refused(kSettingsUnsaved);
  }
  // The hub is taken out under running_lock but stopped outside it, so views and status calls are
  // not blocked during the stop; meanwhile they see no hub.
  std::unique_ptr<RunningHub> taken;
  {
    std::lock_guard held(core_->running_lock);
    taken = std::move(core_->running);
  }
  if (taken) stop_hub(std::move(taken));
  set_last_error(std::nullopt);
  // A failed start is not a refusal: the reply is still "applied", and the view's startError
  // carries the reason.
  if (enabled) start(HubSettings{true, bind});
  ordered_json out;
  out["kind"] = "applied";
  out["view"] = settings_view();
  return out;
}

// Null when no hub runs; otherwise the hub's status record.
ordered_json HubControl::status() {
  std::lock_guard held(core_->running_lock);
  if (!core_->running) return nullptr;
  return status_record(hub_status(core_->running->state()));
}

// Null when no hub runs or when the pairing window cannot be opened.
ordered_json HubControl::open_pairing() {
  std::lock_guard held(core_->running_lock);
  if (!core_->running) return nullptr;
  auto opened = open_pairing_window(core_->running->state());
  return opened ? pairing_opened_json(*opened) : ordered_json(nullptr);
}

// 0 when no hub runs; otherwise hub::revoke_pairing's count, taken under running_lock.
std::size_t HubControl::revoke_pairing(const std::string& device_uid) {
  std::lock_guard held(core_->running_lock);
  return core_->running ? hub::revoke_pairing(core_->running->state(), device_uid) : 0;
}

}  // namespace wendrilo::lan::hub
