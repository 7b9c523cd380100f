// The till's window against references measured in the same run.
//
// startup: from spawning the process to the page's first script, and to
// interactive (the application mounted and the host runtime's last answer on
// its way to the page), against a bare
// WebKitGTK window loading a static page (its first script; its
// DOMContentLoaded). Trials alternate between the two.
//
// sale_from_page (when WENDRILO_BENCH_SHOP names a folder that
// bench/replica-data/build-shop.mts filled): 10-line sales posted from the page
// in the real window by the till's own posting through the bridge, against the
// statements they sent run again through libsqlite3 in this process on a copy
// of the file, round by round (bench/sale-from-page/page.ts, bundled into
// build/bench/sale-from-page.js by scripts/run-benchmarks). Beside the ratio
// it prints where a sale's time goes: the page's steps of each round trip, and
// this side's time busy with the database calls and idle between them.
//
// stocktake_start (on the same shop file): a stocktake of all 50 000 products
// started from the page by the till's own stock repository, against the reads
// and inserts it sent run again through libsqlite3 in this process
// (bench/stocktake-start/page.ts, bundled into build/bench/stocktake-start.js).
// Its ratio is set beside sale_from_page's from the same run.
//
// Names on the command line (startup, sale_from_page, stocktake_start) run
// those figures alone; without any it runs them all. Without a display it
// starts itself again under xvfb-run.
#include <fmt/format.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <webkit2/webkit2.h>

#include "app/commands.h"
#include "app/dispatch.h"
#include "app/run.h"
#include "app/setup.h"
#include "common/fatal.h"
#include "interleaved.h"

extern char** environ;

namespace {

using namespace wendrilo;
using common::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr int kStartupTrials = 15;

void say(const std::string& line) {
  std::string out = line + "\n";
  (void)!::write(STDOUT_FILENO, out.data(), out.size());
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) common::fatal("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- the real window ---------------------------------------------------------

// Announces the first script at once, and that the application has mounted
// (the boot overlay gone, the root filled). The host runtime has resolved once
// the answer to its last question, whether this device's LAN hub listens,
// reaches the page; the native side sees that answer go. The mounted call
// carries the page's own "wn:" marks, when the boot page was parsed and its
// scripts had run, and when each script and style sheet arrived, on the page's clock, for the step timings; the first script gives
// that clock's reading at its start.
constexpr const char* kStartupScript = R"js((() => {
  const call = (cmd, args = {}) => window.__WENDRILO_INTERNALS__.invoke(cmd, args);
  call("bench_first_script", { at: performance.now() });
  const mounted = () => !document.getElementById("wn-boot-shell") && (document.getElementById("root")?.childElementCount ?? 0) > 0;
  const arrived = (entry) => new URL(entry.name).pathname.replace(/^\/assets\//, "").replace(/-[\w-]{8}\.(js|css)$/, ".$1") + " arrived";
  const steps = () => [
    ...performance.getEntriesByType("mark").filter((m) => m.name.startsWith("wn:")).map((m) => [m.name, m.startTime]),
    ...performance.getEntriesByType("navigation").flatMap((n) => [["page parsed", n.domInteractive], ["page scripts run", n.domContentLoadedEventStart]]),
    ...performance.getEntriesByType("resource").filter((r) => /\.(js|css)$/.test(r.name)).map((r) => [arrived(r), r.responseEnd]),
  ];
  const check = () => (mounted() ? call("bench_mounted", { steps: steps() }) : requestAnimationFrame(check));
  check();
})();)js";

// Interactive is the later of the two: mounted, and the runtime's answer sent.
class Interactive {
 public:
  void mounted() { note(mounted_); }
  void resolved() { note(resolved_); }

 private:
  void note(bool& which) {
    std::lock_guard lock(mutex_);
    say(&which == &mounted_ ? "mounted" : "resolved");
    which = true;
    if (mounted_ && resolved_) {
      say("interactive");
      std::_Exit(0);
    }
  }
  std::mutex mutex_;
  bool mounted_ = false;
  bool resolved_ = false;
};

Interactive& interactive_state() {
  static Interactive state;
  return state;
}

// Where a round of sales spends its time on this side of the bridge: busy, from a database call's arrival
// to the last answer of the calls before the lane is free again (the lane's queue and the commands' work);
// idle, from there to the next call's arrival (the answers' way to the page, the page's own work, the next
// message's way here and its reading).
class DatabaseSteps {
 public:
  void arrived() {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    if (outstanding_++ == 0) {
      if (free_since_) idle_ += now - *free_since_;
      busy_since_ = now;
    }
  }
  void answered() {
    std::lock_guard lock(mutex_);
    if (--outstanding_ > 0) return;
    free_since_ = Clock::now();
    busy_ += *free_since_ - busy_since_;
  }
  // The round's figures in microseconds, and a fresh start for the next round.
  ordered_json take() {
    std::lock_guard lock(mutex_);
    const auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    ordered_json out{{"busy", us(busy_)}, {"idle", us(idle_)}};
    busy_ = idle_ = {};
    free_since_.reset();
    return out;
  }

 private:
  std::mutex mutex_;
  int outstanding_ = 0;
  Clock::time_point busy_since_;
  std::optional<Clock::time_point> free_since_;
  Clock::duration busy_{}, idle_{};
};

DatabaseSteps& database_steps() {
  static DatabaseSteps steps;
  return steps;
}

// The reference sale: the page's statements through libsqlite3 on the copy,
// prepared once per text, with the connection set up as the till's is.
class ReferenceShop {
 public:
  using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
  struct Statement {
    std::string sql;
    std::vector<Value> values;
  };

  explicit ReferenceShop(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      common::fatal("cannot open the reference shop file");
    }
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=OFF", "PRAGMA synchronous=FULL"}) {
      if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) common::fatal(sqlite3_errmsg(db_));
    }
    sqlite3_busy_timeout(db_, 5000);
  }

  static std::vector<Statement> from_json(const ordered_json& statements) {
    std::vector<Statement> out;
    for (const auto& s : statements) {
      Statement statement{s.at(1).get<std::string>(), {}};
      for (const auto& p : s.at(2)) {
        if (p.is_null()) statement.values.emplace_back(nullptr);
        else if (p.is_boolean()) statement.values.emplace_back(std::int64_t{p.get<bool>()});
        else if (p.is_number_integer()) statement.values.emplace_back(p.get<std::int64_t>());
        else if (p.is_number()) statement.values.emplace_back(p.get<double>());
        else statement.values.emplace_back(p.get<std::string>());
      }
      out.push_back(std::move(statement));
    }
    return out;
  }

  // Runs them in order, reading every column of every row; answers microseconds.
  double run(const std::vector<Statement>& statements) {
    const auto start = Clock::now();
    std::int64_t sum = 0;
    for (const auto& statement : statements) {
      sqlite3_stmt* prepared = prepare(statement.sql);
      for (std::size_t i = 0; i < statement.values.size(); ++i) bind(prepared, static_cast<int>(i + 1), statement.values[i]);
      int rc;
      while ((rc = sqlite3_step(prepared)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(prepared); ++c) {
          sum += sqlite3_column_type(prepared, c) == SQLITE_TEXT ? sqlite3_column_bytes(prepared, c)
                                                                 : sqlite3_column_int64(prepared, c);
        }
      }
      if (rc != SQLITE_DONE) common::fatal(std::string("reference sale: ") + sqlite3_errmsg(db_));
      sqlite3_reset(prepared);
      sqlite3_clear_bindings(prepared);
    }
    sink_ += sum;
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }

 private:
  sqlite3_stmt* prepare(const std::string& sql) {
    if (auto found = prepared_.find(sql); found != prepared_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      common::fatal(std::string("reference sale: ") + sqlite3_errmsg(db_));
    }
    return prepared_[sql] = statement;
  }
  static void bind(sqlite3_stmt* statement, int index, const Value& value) {
    if (std::holds_alternative<std::int64_t>(value)) sqlite3_bind_int64(statement, index, std::get<std::int64_t>(value));
    else if (std::holds_alternative<double>(value)) sqlite3_bind_double(statement, index, std::get<double>(value));
    else if (std::holds_alternative<std::string>(value)) {
      const auto& text = std::get<std::string>(value);
      sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    } else sqlite3_bind_null(statement, index);
  }

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> prepared_;
  std::int64_t sink_ = 0;
};

ReferenceShop& reference_shop() {
  static ReferenceShop shop(std::string(std::getenv("WENDRILO_BENCH_SHOP")) + "/reference.sqlite3");
  return shop;
}

void first_script(app::Call& call) {
  auto at = call.required<ordered_json>("at");
  if (!at) return;
  say("first-script " + common::dump_json(*at));
  call.settle(app::respond_unit({}));
}
void mounted(app::Call& call) {
  auto steps = call.required<ordered_json>("steps");
  if (!steps) return;
  say("steps " + common::dump_json(*steps));
  call.settle(app::respond_unit({}));
  interactive_state().mounted();
}
void reference_sale(app::Call& call) {
  auto statements = call.required<ordered_json>("statements");
  if (!statements) return;
  auto prepared = ReferenceShop::from_json(*statements);
  call.settle(ordered_json(reference_shop().run(prepared)));
}
void native_steps(app::Call& call) { call.settle(database_steps().take()); }
void sale_done(app::Call& call) {
  auto report = call.required<ordered_json>("report");
  say("sale " + (report ? common::dump_json(*report) : std::string("{}")));
  std::fflush(nullptr);
  std::_Exit(0);
}

// The reference sale runs beside the database lane, so the two never wait on each other.
constexpr std::array<app::Command, 5> kBenchCommands{{{"bench_first_script", first_script},
                                                      {"bench_mounted", mounted},
                                                      {"bench_reference_sale", reference_sale},
                                                      {"bench_native_steps", native_steps},
                                                      {"bench_sale_done", sale_done}}};

// A database call whose arrival and answer the steps count.
shell::Invoke counted(shell::Invoke& call) {
  database_steps().arrived();
  auto answer = std::make_shared<shell::Responder>(std::move(call.responder));
  return shell::Invoke{std::move(call.command), std::move(call.body),
                       shell::Responder(
                           [answer](bool ok, ordered_json value) {
                             ok ? answer->resolve(std::move(value)) : answer->reject(std::move(value));
                             database_steps().answered();
                           },
                           [answer](std::string_view json) {
                             answer->resolve_written(json);
                             database_steps().answered();
                           }),
                       std::move(call.headers), std::move(call.channels)};
}

class PagePlugin : public shell::Plugin {
 public:
  explicit PagePlugin(std::string script) : script_(std::move(script)) {}
  std::string_view name() const override { return "bench"; }
  bool handle(const shell::AppHandle&, std::string_view, shell::Invoke&) override { return false; }
  std::string_view page_script() const override { return script_; }

 private:
  std::string script_;
};

[[noreturn]] void real_window(std::string script) {
  shell::Builder builder;
  app::configure(builder);
  builder.plugin(std::make_unique<PagePlugin>(std::move(script)))
      .invoke_handler([](const shell::AppHandle& app, shell::Invoke& call) {
        if (app::dispatch(kBenchCommands, app, call)) return true;
        if (call.command.starts_with("wendrilo_db_")) {
          shell::Invoke watched = counted(call);
          return app::dispatch_invoke(app, watched);
        }
        if (call.command != "wendrilo_lan_hub_settings") return app::dispatch_invoke(app, call);
        // Without a hub the shell refuses the question as soon as this returns.
        if (std::ranges::none_of(app::command_table(), [&](const auto& c) { return c.name == call.command; })) {
          interactive_state().resolved();
          return false;
        }
        shell::Invoke watched{std::move(call.command), std::move(call.body),
                              shell::Responder([answer = std::move(call.responder)](bool ok, ordered_json value) mutable {
                                ok ? answer.resolve(std::move(value)) : answer.reject(std::move(value));
                                interactive_state().resolved();
                              }),
                              std::move(call.headers), std::move(call.channels)};
        return app::dispatch_invoke(app, watched);
      });
  app::launch(std::move(builder), {});
}

// --- the reference: a bare WebKitGTK window ------------------------------------

void on_reference_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::string message = text;
  g_free(text);
  say(message);
  if (message == "interactive") std::_Exit(0);
}

[[noreturn]] void reference_window() {
  gtk_init(nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_reference_message), nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_html(view,
                            "<!doctype html><html><head><script>"
                            "window.webkit.messageHandlers.bench.postMessage('first-script');"
                            "document.addEventListener('DOMContentLoaded', () =>"
                            " window.webkit.messageHandlers.bench.postMessage('interactive'));"
                            "</script></head><body><div id=root>Reference</div></body></html>",
                            "http://localhost/");
  gtk_main();
  std::_Exit(1);
}

// --- the measuring parent -----------------------------------------------------

using Lines = std::vector<std::pair<std::string, double>>;

// Starts this program in a mode and answers each line it prints, with the
// milliseconds since the start.
Lines trial(const char* self, const char* mode) {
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
  Lines seen;
  std::string line;
  for (int c; (c = std::fgetc(lines)) != EOF;) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    seen.emplace_back(line, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    line.clear();
  }
  std::fclose(lines);
  ::waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
  return seen;
}

// The line that begins with the word `what`: its time, and the rest of the line.
std::pair<double, std::string> line_of(const Lines& lines, std::string_view what, const char* mode) {
  for (const auto& [text, ms] : lines) {
    if (text.starts_with(what) && (text.size() == what.size() || text[what.size()] == ' ')) {
      return {ms, text.size() > what.size() ? text.substr(what.size() + 1) : std::string()};
    }
  }
  std::fprintf(stderr, "bench_window: the %s trial did not reach %s\n", mode, std::string(what).c_str());
  std::exit(1);
}

double when(const Lines& lines, std::string_view what, const char* mode) { return line_of(lines, what, mode).first; }

// Where the time of one start of ours goes: the page's marks and arrivals moved
// from the page's clock onto the process's, each as its distance from the first
// script of the same trial, with the window's own lines.
using Steps = std::unordered_map<std::string, std::vector<double>>;

void note_steps(const Lines& lines, Steps& steps) {
  const auto [first, at] = line_of(lines, "first-script", "--startup");
  const double page_start = first - ordered_json::parse(at).get<double>();
  for (const auto& step : ordered_json::parse(line_of(lines, "steps", "--startup").second)) {
    steps[step.at(0).get<std::string>()].push_back(page_start + step.at(1).get<double>() - first);
  }
  for (const char* line : {"mounted", "resolved"}) steps[line].push_back(when(lines, line, "--startup") - first);
}

void print_steps(const Steps& steps) {
  std::vector<std::pair<double, std::string>> ordered;
  for (const auto& [name, times] : steps) ordered.emplace_back(bench::median(times), name);
  std::ranges::sort(ordered);
  std::printf("startup steps of ours, median ms after the first script:\n");
  for (const auto& [ms, name] : ordered) std::printf("  %8.1f  %s\n", ms, name.c_str());
}

void startup(const char* self) {
  bench::Samples first, ready;
  Steps steps;
  for (int i = 0; i < kStartupTrials; ++i) {
    for (const char* mode : {"--startup", "--startup-reference"}) {
      auto lines = trial(self, mode);
      const bool ours = std::string_view(mode) == "--startup";
      (ours ? first.ours : first.reference).push_back(when(lines, "first-script", mode));
      (ours ? ready.ours : ready.reference).push_back(when(lines, "interactive", mode));
      if (ours) note_steps(lines, steps);
    }
  }
  print_steps(steps);
  bench::report("startup_first_script", "ms from process start", first);
  bench::report("startup_interactive", "ms from process start", ready);
}

// Runs a page trial on the shop file and answers the report the page sent.
ordered_json page_report(const char* self, const char* shop, const char* mode) {
  ::setenv("XDG_DATA_HOME", shop, 1);
  for (const auto& [text, ms] : trial(self, mode)) {
    if (!text.starts_with("sale ")) continue;
    auto report = ordered_json::parse(text.substr(5));
    if (report.contains("error")) {
      std::fprintf(stderr, "bench_window: the %s trial failed: %s\n", mode, report["error"].dump().c_str());
      std::exit(1);
    }
    return report;
  }
  std::fprintf(stderr, "bench_window: the %s trial gave no report\n", mode);
  std::exit(1);
}

// Answers the ratio it reported.
double sale_from_page(const char* self, const char* shop) {
  auto report = page_report(self, shop, "--sale");
  bench::Samples samples;
  std::vector<double> trips, sent, repeated;
  int statements = 0;
  for (const auto& sale : report["results"]) {
    samples.ours.push_back(sale["ours"].get<double>());
    samples.reference.push_back(sale["reference"].get<double>());
    trips.push_back(sale["trips"].get<double>());
    sent.push_back(sale["sent"].get<double>() / 1024);
    repeated.push_back(sale["repeated"].get<double>() / 1024);
    statements = sale["count"].get<int>();
  }
  const double per_kb = report["microsPerKilobyte"].get<double>();
  std::printf("sale_from_page: %d statements per sale in %.0f round trips (most %.0f); %.1f KB sent per sale\n",
              statements, bench::median(trips), bench::quantile(trips, 1.0), bench::median(sent));
  std::printf("repeated statement text: %.1f KB per sale; a message costs %.1f us more per KB, so sending each text "
              "once would save about %.0f us of the sale's %.0f us\n",
              bench::median(repeated), per_kb, bench::median(repeated) * per_kb, bench::median(samples.ours));
  // The steps, each a median over the rounds, so they need not add up to the median sale.
  std::map<std::string, std::vector<double>> steps;
  for (const auto& sale : report["results"]) {
    for (const auto& [name, us] : sale["steps"].items()) steps[name].push_back(us.get<double>());
  }
  std::string line = "sale_from_page steps, us per sale (median of rounds):";
  for (const auto& [name, values] : steps) line += fmt::format(" {} {:.0f}", name, bench::median(values));
  std::printf("%s\n", line.c_str());
  return bench::report("sale_from_page", "us per sale", samples);
}

void stocktake_start(const char* self, const char* shop, std::optional<double> sale_ratio) {
  auto report = page_report(self, shop, "--stocktake");
  bench::Samples samples;
  std::vector<double> trips;
  int statements = 0, lines = 0;
  for (const auto& start : report["results"]) {
    samples.ours.push_back(start["ours"].get<double>());
    samples.reference.push_back(start["reference"].get<double>());
    trips.push_back(start["trips"].get<double>());
    statements = start["count"].get<int>();
    lines = start["lines"].get<int>();
  }
  std::printf("stocktake_start: %d lines from %d statements in %.0f round trips\n", lines, statements, bench::median(trips));
  const double ratio = bench::report("stocktake_start", "ms per start", samples);
  if (!sale_ratio) return;
  std::printf("stocktake_start ratio %.2f beside sale_from_page ratio %.2f: %s\n", ratio, *sale_ratio,
              ratio <= *sale_ratio ? "no worse" : "worse");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--startup") real_window(kStartupScript);
  if (mode == "--startup-reference") reference_window();
  if (mode == "--sale") real_window(read_file(WENDRILO_BENCH_BUILD_DIR "/sale-from-page.js"));
  if (mode == "--stocktake") real_window(read_file(WENDRILO_BENCH_BUILD_DIR "/stocktake-start.js"));

  const std::vector<std::string_view> named(argv + 1, argv + argc);
  constexpr std::array<std::string_view, 3> kFigures{"startup", "sale_from_page", "stocktake_start"};
  for (std::string_view name : named) {
    if (std::ranges::find(kFigures, name) == kFigures.end()) {
      std::fprintf(stderr, "bench_window: no figure named %.*s (startup, sale_from_page, stocktake_start)\n",
                   static_cast<int>(name.size()), name.data());
      return 2;
    }
  }
  const auto wanted = [&](std::string_view figure) { return named.empty() || std::ranges::find(named, figure) != named.end(); };

  if (!std::getenv("DISPLAY")) {
    std::vector<char*> again{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                             const_cast<char*>("-screen 0 1600x1000x24")};
    again.insert(again.end(), argv, argv + argc);
    again.push_back(nullptr);
    ::execvp("xvfb-run", again.data());
    std::perror("bench_window: xvfb-run");
    return 1;
  }
  char self[4096];
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  self[length] = '\0';

  if (wanted("startup")) startup(self);
  if (!wanted("sale_from_page") && !wanted("stocktake_start")) return 0;
  const char* shop = std::getenv("WENDRILO_BENCH_SHOP");
  if (!shop) {
    std::printf("sale_from_page, stocktake_start: skipped (WENDRILO_BENCH_SHOP names no shop file)\n");
    return 0;
  }
  std::optional<double> sale_ratio;
  if (wanted("sale_from_page")) sale_ratio = sale_from_page(self, shop);
  if (wanted("stocktake_start")) stocktake_start(self, shop, sale_ratio);
  return 0;
}
