/*
 * Implements the updater plugin's commands on top of the endpoint client, the minisign check and
 * the executable swap. A check walks the endpoints and registers a newer release with the app's
 * resources as a PendingUpdate, whose id goes back to the page; download and install look that id
 * up. A download streams the file into memory and reports progress on an optional channel. It
 * keeps the bytes only after the signature and the signed version both pass, and install replaces
 * the program file with those kept bytes. Network and file work runs in tasks on the shared
 * runtime, which read the settings through an immutable Shared.
 */
#include "updater/updater_plugin.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "common/runtime.h"
#include "shell/app_handle.h"
#include "shell/plugins/arguments.h"
#include "shell/relaunch.h"
#include "updater/executable_swap.h"
#include "updater/http_client.h"
#include "updater/url.h"
#include "updater/version.h"

namespace wendrilo::updater {

// Built once in create and never changed, so tasks on any thread read it without locking.
struct UpdaterPlugin::Shared {
  UpdaterSettings settings;
  PublicKey key;
  Version current;
};

namespace {

using common::ordered_json;
using shell::plugins::Channel;
using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The plugin's name, used both as its registered name and in every refusal it sends.
constexpr std::string_view kName = "updater";

// Reserving more than this up front is left to the download itself.
constexpr std::uint64_t kMaxReserve = 256u << 20;

// An update a check found, held for the page by id until it is installed.
class PendingUpdate : public shell::Resource {
 public:
  // The release is fixed at construction; only the downloaded bytes change later.
  explicit PendingUpdate(Release release) : release(std::move(release)) {}

  const Release release;

  // A later download replaces the kept bytes. An install already holding the previous pointer
  // keeps reading that earlier vector.
  void keep(Bytes verified) {
    std::lock_guard lock(mutex_);
    verified_ = std::move(verified);
  }
  Bytes verified() const {
    std::lock_guard lock(mutex_);
    return verified_;
  }

 private:
  // Download and install tasks run on the runtime and may touch the same pending update at once,
  // so the pointer is read and written under this lock.
  mutable std::mutex mutex_;
  // Only bytes whose signature verified under the configured key.
  Bytes verified_;
};

std::expected<std::optional<Release>, std::string> look_for_update(const UpdaterPlugin::Shared& shared) {
  std::string last_error;
  // Endpoints are tried in order until one gives a definite answer. A transport error, a status
  // other than 200 or 204, or an unreadable answer or version moves on to the next endpoint. When
  // all fail, only the last such error is reported.
  for (const auto& endpoint : shared.settings.endpoints) {
    const std::string url = fill_endpoint(endpoint, shared.settings.platform, shared.settings.current_version);
    auto answer = fetch_text(Request{.url = url});
    if (!answer) {
      last_error = answer.error();
      continue;
    }
    // 204 means no update and ends the search without asking the remaining endpoints.
    if (answer->status == 204) return std::nullopt;
    if (answer->status != 200) {
      last_error = fmt::format("{} answered status {}", url, answer->status);
      continue;
    }
    auto release = parse_release(answer->body, shared.settings.platform);
    if (!release) {
      last_error = fmt::format("{}: {}", url, release.error());
      continue;
    }
    // A release without a build for this platform also ends the search as no update.
    if (!*release) return std::nullopt;
    auto offered = parse_version((*release)->version);
    if (!offered) {
      last_error = fmt::format("{} offers the unreadable version \"{}\"", url, (*release)->version);
      continue;
    }
    // Only a newer version is an update, so a replayed signed old release can
    // never take the till back.
    if (*offered <= shared.current) return std::nullopt;
    return release;
  }
  return std::unexpected("no update endpoint answered: " + last_error);
}

// Events go nowhere when the page gave no channel. Data is attached only when it is not null, so
// Finished carries just its name.
void send(const std::optional<Channel>& events, std::string_view event, ordered_json data = nullptr) {
  if (!events) return;
  ordered_json message{{"event", event}};
  if (!data.is_null()) message["data"] = std::move(data);
  events->send(std::move(message));
}

std::expected<Bytes, std::string> download(const UpdaterPlugin::Shared& shared, const Release& release,
                                           const std::optional<Channel>& events) {
  std::vector<std::uint8_t> bytes;
  auto head = fetch(Request{.url = release.url},
                    Receiver{
                        .head =
                            [&](const ResponseHead& head) {
                              // Refusing the body of a non-200 answer leaves its status in the
                              // returned head, which is checked after fetch.
                              if (head.status != 200) return false;
                              ordered_json length = nullptr;
                              if (head.content_length) {
                                length = *head.content_length;
                                // The reservation is capped at 256 MiB, so an announced length
                                // cannot force a huge allocation before any bytes arrive. A 1 GiB
                                // file reserves 256 MiB and the vector grows as chunks come.
                                bytes.reserve(std::min(*head.content_length, kMaxReserve));
                              }
                              send(events, "Started", {{"contentLength", length}});
                              return true;
                            },
                        .chunk =
                            [&](std::span<const std::uint8_t> piece) {
                              bytes.insert(bytes.end(), piece.begin(), piece.end());
                              send(events, "Progress", {{"chunkLength", piece.size()}});
                              return true;
                            },
                    });
  if (!head) return std::unexpected(head.error());
  if (head->status != 200) {
    return std::unexpected(fmt::format("the update file at {} answered status {}", release.url, head->status));
  }
  send(events, "Finished");
  // The signature is checked over the whole downloaded file, and the version its trusted comment
  // names must equal the one the endpoint offered.
  auto trusted_comment = verify_signature(shared.key, bytes, release.signature);
  if (!trusted_comment) return std::unexpected("the update was refused: " + trusted_comment.error());
  if (auto bound = check_signed_version(*trusted_comment, release.version); !bound) {
    return std::unexpected("the update was refused: " + bound.error());
  }
  // Only bytes that passed both checks leave this function, which is what keeps PendingUpdate's
  // verified bytes verified.
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// A missing date or notes becomes JSON null rather than being left out, so the page always sees
// the same fields.
ordered_json update_answer(std::uint32_t rid, const UpdaterPlugin::Shared& shared, const Release& release) {
  return {
      {"rid", rid},
      {"currentVersion", shared.settings.current_version},
      {"version", release.version},
      {"date", release.date ? ordered_json(*release.date) : ordered_json(nullptr)},
      {"body", release.notes ? ordered_json(*release.notes) : ordered_json(nullptr)},
  };
}

}  // namespace

// Fails only when the running program's own file cannot be located, since install needs it as its
// target.
std::expected<UpdaterSettings, std::string> default_settings(const shell::Config& config) {
  auto executable = shell::own_executable();
  if (!executable) return std::unexpected(std::string("the program's own file cannot be found"));
  return UpdaterSettings{.endpoints = config.updater.endpoints,
                         .pubkey = config.updater.pubkey,
                         .current_version = config.version,
                         .executable = std::move(*executable)};
}

std::expected<std::unique_ptr<UpdaterPlugin>, std::string> UpdaterPlugin::create(UpdaterSettings settings) {
  // Every check happens here, before the plugin exists: the key must parse, the running version
  // must be readable, and each endpoint, once filled in, must be a usable http or https address.
  auto key = parse_public_key(settings.pubkey);
  if (!key) return std::unexpected(key.error());
  auto current = parse_version(settings.current_version);
  if (!current) return std::unexpected(fmt::format("the running version \"{}\" is unreadable", settings.current_version));
  if (settings.endpoints.empty()) return std::unexpected(std::string("no update endpoint is configured"));
  for (const auto& endpoint : settings.endpoints) {
    auto url = parse_url(fill_endpoint(endpoint, settings.platform, settings.current_version));
    if (!url) return std::unexpected("an update endpoint is unusable: " + url.error());
  }
  // Shared is built once and shared by every task the plugin spawns.
  auto shared = std::make_shared<const Shared>(Shared{std::move(settings), *key, std::move(*current)});
  return std::unique_ptr<UpdaterPlugin>(new UpdaterPlugin(std::move(shared)));
}

UpdaterPlugin::UpdaterPlugin(std::shared_ptr<const Shared> shared) : shared_(std::move(shared)) {}

std::string_view UpdaterPlugin::name() const { return kName; }

bool UpdaterPlugin::handle(const shell::AppHandle& app, std::string_view command, shell::Invoke& call) {
  using shell::plugins::refuse;
  // Each command answers through call.responder or a refusal from inside its task. handle itself
  // returns true as soon as the work is spawned.
  if (command == "check") {
    // The task holds its own copy of the Shared pointer and the app handle and takes the call by
    // move, so it does not depend on handle's arguments after handle returns.
    common::spawn([shared = shared_, app, call = std::move(call)]() mutable {
      auto found = look_for_update(*shared);
      if (!found) return refuse(call, kName, "check", found.error());
      if (!*found) return call.responder.resolve(nullptr);
      const Release& release = **found;
      const auto rid = app.resources().add(std::make_shared<PendingUpdate>(release));
      call.responder.resolve(update_answer(rid, *shared, release));
    });
    return true;
  }

  const bool fetches = command == "download" || command == "download_and_install";
  const bool installs = command == "install" || command == "download_and_install";
  // Commands not named here are left unhandled by answering false.
  if (!fetches && !installs) return false;
  auto rid = shell::plugins::number_member(shell::plugins::arguments(call), "rid");
  // The rid must fit in 32 bits and name a PendingUpdate. An id holding another kind of resource
  // fails the cast and is refused like an unknown id.
  auto pending = rid && *rid <= UINT32_MAX
                     ? std::dynamic_pointer_cast<PendingUpdate>(app.resources().get(static_cast<std::uint32_t>(*rid)))
                     : nullptr;
  if (!pending) {
    refuse(call, kName, command, "no update with that rid: check for one first");
    return true;
  }
  // The progress channel is optional; without it the download runs without events.
  auto events = shell::plugins::channel_member(call, "onEvent");
  common::spawn([shared = shared_, pending, events, fetches, installs, command = std::string(command),
                 call = std::move(call)]() mutable {
    // download_and_install runs both steps in this one task, so its install sees the bytes its own
    // download just kept.
    if (fetches) {
      auto bytes = download(*shared, pending->release, events);
      if (!bytes) return refuse(call, kName, command, bytes.error());
      pending->keep(std::move(*bytes));
    }
    if (installs) {
      // Install takes whatever verified bytes the pending update holds, from this task or an
      // earlier download, and is refused when there are none.
      auto bytes = pending->verified();
      if (!bytes) return refuse(call, kName, command, "the update has not been downloaded: download it first");
      if (auto installed = replace_executable(shared->settings.executable, *bytes); !installed) {
        return refuse(call, kName, command, installed.error());
      }
    }
    call.responder.resolve(nullptr);
  });
  return true;
}

}  // namespace wendrilo::updater
