// The window's start-up and one bridge round trip, each beside a minimal
// WebKitGTK window that loads a static page, measured in the same run.
//
// Start-up: from spawning the process to the page's scripts having run (its
// DOMContentLoaded reaching native code). Round trip: one call of a command
// that does no work, from the page's invoke to its promise settling, through
// the real bridge, dispatch and shared runtime; the reference posts a script
// message and is answered from the handler at once.
//
// Without a display it starts itself again under xvfb-run.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <webkit2/webkit2.h>

#include "app/dispatch.h"
#include "app/run.h"
#include "app/setup.h"

extern char** environ;

namespace {

using namespace wendrilo;
using Clock = std::chrono::steady_clock;

constexpr int kTrials = 5;
constexpr int kCalls = 2000;

// The same loop for both pages: ready, then kCalls round trips, then done.
constexpr const char* kLoop = R"js(
  document.addEventListener("DOMContentLoaded", async () => {
    await call("bench_ready", {});
    const start = performance.now();
    for (let i = 0; i < %d; i++) await call("bench_noop", {});
    await call("bench_done", { micros: (performance.now() - start) * 1000 / %d });
  });
)js";

std::string loop_script() {
  std::array<char, 1024> text;
  std::snprintf(text.data(), text.size(), kLoop, kCalls, kCalls);
  return text.data();
}

void say(const std::string& line) {
  std::string out = line + "\n";
  (void)!::write(STDOUT_FILENO, out.data(), out.size());
}

// --- the real window ---------------------------------------------------------

void noop(app::Call& call) { call.settle(app::respond_unit({})); }
void ready(app::Call& call) {
  say("ready");
  call.settle(app::respond_unit({}));
}
void done(app::Call& call) {
  auto micros = call.required<common::ordered_json>("micros");
  say("roundtrip " + (micros ? micros->dump() : std::string("?")));
  std::fflush(nullptr);
  std::_Exit(0);
}

constexpr std::array<app::Command, 3> kBenchCommands{{{"bench_ready", ready}, {"bench_noop", noop}, {"bench_done", done}}};

class LoopPlugin : public shell::Plugin {
 public:
  LoopPlugin() : script_("const call = (cmd, args) => window.__WENDRILO_INTERNALS__.invoke(cmd, args);" + loop_script()) {}
  std::string_view name() const override { return "bench"; }
  bool handle(const shell::AppHandle&, std::string_view, shell::Invoke&) override { return false; }
  std::string_view page_script() const override { return script_; }

 private:
  std::string script_;
};

[[noreturn]] void real_window() {
  shell::Builder builder;
  app::configure(builder);
  builder.plugin(std::make_unique<LoopPlugin>())
      .invoke_handler([](const shell::AppHandle& app, shell::Invoke& call) {
        return app::dispatch(kBenchCommands, app, call);
      });
  app::launch(std::move(builder), {});
}

// --- the reference: a minimal WebKitGTK window --------------------------------

void on_reference_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::string message = text;
  g_free(text);
  if (message == "bench_ready") say("ready");
  if (message.starts_with("bench_done ")) {
    say("roundtrip " + message.substr(11));
    std::_Exit(0);
  }
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), "settle()", -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

[[noreturn]] void reference_window() {
  gtk_init(nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_reference_message), view);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  const std::string page =
      "<!doctype html><html><body><div id=root>Reference</div><script>"
      "let pending; window.settle = () => pending();"
      "const call = (cmd, args) => new Promise((resolve) => { pending = resolve;"
      " window.webkit.messageHandlers.bench.postMessage(cmd === 'bench_done' ? cmd + ' ' + args.micros : cmd); });" +
      loop_script() + "</script></body></html>";
  webkit_web_view_load_html(view, page.c_str(), "http://localhost/");
  gtk_main();
  std::_Exit(1);
}

// --- the measuring parent -----------------------------------------------------

struct Trial {
  double startup_ms;
  double roundtrip_us;
};

Trial measure(const char* self, const char* mode) {
  int out[2];
  if (::pipe(out) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::array<char*, 3> argv{const_cast<char*>(self), const_cast<char*>(mode), nullptr};
  const auto start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ) != 0) std::abort();
  ::close(out[1]);
  FILE* lines = ::fdopen(out[0], "r");
  Trial trial{-1, -1};
  char line[256];
  while (std::fgets(line, sizeof line, lines)) {
    std::string text = line;
    if (text == "ready\n") trial.startup_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (text.starts_with("roundtrip ")) trial.roundtrip_us = std::atof(text.c_str() + 10);
  }
  std::fclose(lines);
  ::waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
  if (trial.startup_ms < 0 || trial.roundtrip_us < 0) {
    std::fprintf(stderr, "bench_window: the %s trial did not finish\n", mode);
    std::exit(1);
  }
  return trial;
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

void report(const char* what, const char* unit, double real, double reference) {
  std::printf("%-22s wendrilo %9.1f %s   reference %9.1f %s   ratio %.2f\n", what, real, unit, reference, unit,
              real / reference);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--real") real_window();
  if (mode == "--reference") reference_window();

  if (!std::getenv("DISPLAY")) {
    ::execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", argv[0], nullptr);
    std::perror("bench_window: xvfb-run");
    return 1;
  }
  char self[4096];
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  self[length] = '\0';

  // Alternate the two so that a change of machine load hits both alike.
  std::vector<double> startup[2], roundtrip[2];
  for (int i = 0; i < kTrials; ++i) {
    for (int which = 0; which < 2; ++which) {
      Trial trial = measure(self, which == 0 ? "--real" : "--reference");
      startup[which].push_back(trial.startup_ms);
      roundtrip[which].push_back(trial.roundtrip_us);
    }
  }
  std::printf("window: medians of %d runs each; round trip averaged over %d calls per run\n", kTrials, kCalls);
  report("start-up to page", "ms", median(startup[0]), median(startup[1]));
  report("bridge round trip", "us", median(roundtrip[0]), median(roundtrip[1]));
  return 0;
}
