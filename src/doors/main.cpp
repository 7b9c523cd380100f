// wendrilo-doors: the program's commands over standard input and output, one
// JSON request per line ({"id","cmd","args"}), one JSON answer per line
// ({"id","ok":true,"value"} or {"id","ok":false,"error"}). Answers come in the
// order the commands finish. A line that is an array is one message of the
// window's bridge, the calls the page made in one turn, and goes as the bridge
// takes it apart. Front-end tests run their statements through it so that they
// meet the real gate, conversions and batches.
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>

#include "app/setup.h"
#include "common/json.h"
#include "shell/bridge.h"
#include "shell/headless/headless_shell.h"

namespace {

using wendrilo::common::ordered_json;

class Output {
 public:
  void write(const ordered_json& id, bool ok, ordered_json value) {
    ordered_json line = ordered_json::object();
    line["id"] = id;
    line["ok"] = ok;
    line[ok ? "value" : "error"] = std::move(value);
    put(wendrilo::common::dump_json(line) + "\n");
  }

  // The same line for a value its command wrote as text already.
  void write_written(const ordered_json& id, std::string_view json) {
    put("{\"id\":" + wendrilo::common::dump_json(id) + ",\"ok\":true,\"value\":" + std::string(json) + "}\n");
  }

  void started() {
    std::lock_guard lock(mutex_);
    ++pending_;
  }
  void finished() {
    std::lock_guard lock(mutex_);
    if (--pending_ == 0) idle_.notify_all();
  }
  void wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_ == 0; });
  }

 private:
  void put(const std::string& text) {
    std::lock_guard lock(mutex_);
    std::cout << text << std::flush;
  }

  std::mutex mutex_;
  std::condition_variable idle_;
  int pending_ = 0;
};

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  // Reading a request would otherwise flush the answers' stream from this
  // thread, outside the lock that the answering threads write under.
  std::cin.tie(nullptr);
  wendrilo::shell::Builder builder;
  wendrilo::app::configure(builder);
  wendrilo::shell::headless::HeadlessShell shell(std::move(builder).build(wendrilo::app::shell_config()));

  Output out;
  // Runs one call and writes its answer under its id, whether its line held one call or a batch.
  const auto run = [&](std::string command, wendrilo::shell::Body body, ordered_json id, wendrilo::shell::BatchPlace place) {
    out.started();
    shell.invoke(
        std::move(command), std::move(body),
        [&out, id](bool ok, ordered_json value) {
          out.write(id, ok, std::move(value));
          out.finished();
        },
        {},
        [&out, id](std::string_view json) {
          out.write_written(id, json);
          out.finished();
        },
        std::move(place));
  };
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos) continue;
    if (line[start] == '[') {
      wendrilo::shell::route_message(
          line,
          [&](wendrilo::shell::BridgeCall call, wendrilo::shell::BatchPlace place) {
            run(std::move(call.command), std::move(call.body), call.id, std::move(place));
          },
          [&](const wendrilo::shell::UnreadableCall& call) {
            out.write(call.id ? ordered_json(*call.id) : ordered_json(nullptr), false,
                      wendrilo::shell::unreadable_call_text(call));
          });
      continue;
    }
    auto request = wendrilo::common::parse_json<ordered_json>(line);
    if (!request || !request->is_object() || !(*request)["cmd"].is_string()) {
      std::string why = request ? "a request is an object with a string \"cmd\"" : request.error();
      out.write(request && request->is_object() ? ordered_json((*request)["id"]) : ordered_json(nullptr), false,
                "bad request: " + why);
      continue;
    }
    ordered_json args = request->contains("args") ? ordered_json((*request)["args"]) : ordered_json::object();
    run((*request)["cmd"].get<std::string>(), std::move(args), (*request)["id"], {});
  }
  out.wait_idle();
  return 0;
}
