#pragma once

#include <csignal>
#include <cstdio>
#include <optional>
#include <spawn.h>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

#include "common/json.h"
#include "updater/http_client.h"

extern char** environ;

namespace wendrilo::testing {

// The cloud stand-in (tools/cloud-double) on a loopback port of its own, for
// as long as this object lives.
class CloudStandIn {
 public:
  // Starts it from the source tree and waits for the line naming its origin.
  // Over https it serves a fresh self-signed certificate for 127.0.0.1.
  static std::optional<CloudStandIn> start(bool https = false) {
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, WENDRILO_SOURCE_DIR);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {"node", "--import", "tsx", "tools/cloud-double/src/main.ts", "--port", "0",
                          https ? "--https" : nullptr, nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "node", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      ::close(out[0]);
      return std::nullopt;
    }
    CloudStandIn stand_in(pid, ::fdopen(out[0], "r"));
    FILE* lines = stand_in.output_;
    constexpr std::string_view kListening = "[cloud-double] listening on ";
    char line[512];
    while (std::fgets(line, sizeof line, lines)) {
      std::string_view text(line);
      if (!text.starts_with(kListening)) continue;
      text.remove_prefix(kListening.size());
      while (text.ends_with('\n')) text.remove_suffix(1);
      stand_in.origin = text;
      break;
    }
    if (stand_in.origin.empty()) return std::nullopt;
    return stand_in;
  }

  CloudStandIn(CloudStandIn&& other) noexcept
      : origin(std::move(other.origin)),
        pid_(std::exchange(other.pid_, 0)),
        output_(std::exchange(other.output_, nullptr)) {}
  ~CloudStandIn() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    // Held open until then, so its output never meets a closed pipe.
    if (output_) std::fclose(output_);
  }

  // A call of its control API (or any route) with a JSON body.
  updater::Response call(std::string method, const std::string& path,
                         const common::ordered_json& body = nullptr) const {
    auto response = updater::fetch_text(updater::Request{.method = std::move(method),
                                                         .url = origin + path,
                                                         .body = body.is_null() ? "" : common::dump_json(body),
                                                         .content_type = "application/json"});
    return response ? *response : updater::Response{0, response.error()};
  }

  std::string origin;

 private:
  CloudStandIn(pid_t pid, FILE* output) : pid_(pid), output_(output) {}
  pid_t pid_;
  FILE* output_;
};

}  // namespace wendrilo::testing
