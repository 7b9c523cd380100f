// What a database command costs apart from SQLite, in two figures.
//
// command_work: per statement kind, the command's work as its worker does it
// on the arguments the bridge read from the page's message (arguments
// decoded, gate, statement cache, bind, step, rows to JSON, the answer script
// written, the arguments freed), run on this thread without the hop, against the same
// statement prepared once and run straight on SQLite (same pragmas, every
// column read).
//
// command_hop: the hop alone: a call through the dispatcher to the database
// lane and its answer back to the waiting thread, less the work above, against
// a bare hand-off of an empty job to one worker thread and back.
//
// Each round runs both sides of a pair in turn; the figures are medians of the
// rounds' per-statement times.
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/database_commands.h"
#include "app/dispatch.h"
#include "app/setup.h"
#include "common/fatal.h"
#include "common/json.h"
#include "interleaved.h"
#include "shell/bridge.h"
#include "shell/headless/headless_shell.h"

namespace {

namespace fs = std::filesystem;
using namespace wendrilo;
using common::fatal;
using common::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 1000;
constexpr int kRounds = 31;
constexpr int kPerRound = 300;
constexpr const char* kSchema = "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price INTEGER, note TEXT)";
constexpr const char* kInsert = "INSERT INTO items (name, price, note) VALUES (?, ?, ?)";
constexpr const char* kUpdate = "UPDATE items SET price = ? WHERE id = ?";
constexpr const char* kSelectOne = "SELECT id, name, price, note FROM items WHERE id = ?";
constexpr const char* kSelectFifty = "SELECT id, name, price, note FROM items WHERE id > ? ORDER BY id LIMIT 50";

double micros_per(Clock::time_point start, int count) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

shell::headless::HeadlessShell build_shell() {
  shell::Builder builder;
  app::configure(builder);
  return shell::headless::HeadlessShell(std::move(builder).build(app::shell_config()));
}

// Our side: the commands, either through the dispatcher (with the hop) or as
// their tasks run on a worker (without it).
class Commands {
 public:
  Commands() : shell_(build_shell()) {}

  ordered_json call(const char* command, ordered_json args) {
    std::promise<std::pair<bool, ordered_json>> answer;
    auto settled = answer.get_future();
    shell_.invoke(command, std::move(args),
                  [&answer](bool ok, ordered_json value) { answer.set_value({ok, std::move(value)}); });
    auto [ok, value] = settled.get();
    if (!ok) fatal(std::string(command) + " failed: " + value.dump());
    return value;
  }
  void exec(const char* sql) { call("wendrilo_db_exec", {{"sql", sql}}); }

  // The task's work on this thread, on a call built as the dispatcher builds it,
  // ending with the script that answers the page.
  std::size_t work(std::string_view command, app::CommandTask task, shell::Body&& args) {
    std::size_t written = 0;
    app::Call call(shell_.handle(), command, std::move(args),
                   shell::Responder(
                       [&written](bool ok, ordered_json value) {
                         if (!ok) fatal("a command failed: " + value.dump());
                         written = shell::settle_script(1, ok, value).size();
                       },
                       [&](std::string_view json) {
                         // Written into the room the shell keeps for its answers.
                         script_.clear();
                         shell::append_resolve_written_script(script_, 1, json);
                         written = script_.size();
                       }));
    task(call);
    return written;
  }

 private:
  shell::headless::HeadlessShell shell_;
  std::string script_;
};

// The reference: the same statements straight on SQLite.
class Direct {
 public:
  explicit Direct(const fs::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      fatal("cannot open the reference database");
    }
    exec("PRAGMA journal_mode=WAL");
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA foreign_keys=OFF");
    exec("PRAGMA synchronous=FULL");
    exec(kSchema);
    insert_ = prepare(kInsert);
    update_ = prepare(kUpdate);
    select_one_ = prepare(kSelectOne);
    select_fifty_ = prepare(kSelectFifty);
  }

  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fatal(sqlite3_errmsg(db_));
  }

  void insert(const std::string& name, std::int64_t price) {
    sqlite3_bind_text(insert_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert_, 2, price);
    sqlite3_bind_text(insert_, 3, "a note", -1, SQLITE_TRANSIENT);
    step_done(insert_);
  }

  void update(std::int64_t price, std::int64_t id) {
    sqlite3_bind_int64(update_, 1, price);
    sqlite3_bind_int64(update_, 2, id);
    step_done(update_);
  }

  // Reads every column of every row, as the commands must.
  std::int64_t select(bool fifty, std::int64_t id) {
    sqlite3_stmt* statement = fifty ? select_fifty_ : select_one_;
    sqlite3_bind_int64(statement, 1, id);
    std::int64_t sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      sum += sqlite3_column_int64(statement, 0) + sqlite3_column_int64(statement, 2);
      sum += sqlite3_column_bytes(statement, 1) + sqlite3_column_bytes(statement, 3);
      sum += sqlite3_column_text(statement, 1)[0] + sqlite3_column_text(statement, 3)[0];
    }
    sqlite3_reset(statement);
    return sum;
  }

 private:
  void step_done(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) fatal(sqlite3_errmsg(db_));
    sqlite3_reset(statement);
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      fatal(sqlite3_errmsg(db_));
    }
    return statement;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  sqlite3_stmt* select_one_ = nullptr;
  sqlite3_stmt* select_fifty_ = nullptr;
};

// The least a hop can cost: an empty job handed to one waiting thread and back.
class BareHandoff {
 public:
  BareHandoff()
      : worker_([this] {
          std::unique_lock lock(mutex_);
          for (;;) {
            wake_.wait(lock, [this] { return job_ != nullptr || stop_; });
            if (stop_) return;
            auto* job = std::exchange(job_, nullptr);
            lock.unlock();
            job->set_value();
            lock.lock();
          }
        }) {}
  ~BareHandoff() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
  }
  void round_trip() {
    std::promise<void> done;
    auto answered = done.get_future();
    {
      std::lock_guard lock(mutex_);
      job_ = &done;
    }
    wake_.notify_one();
    answered.get();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::promise<void>* job_ = nullptr;
  bool stop_ = false;
  std::thread worker_;
};

fs::path make_root() {
  std::string pattern = (fs::temp_directory_path() / "wendrilo-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) fatal("cannot create the benchmark folder");
  ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
  return pattern;
}

ordered_json statement_args(const char* sql, ordered_json params) {
  return {{"sql", sql}, {"params", std::move(params)}};
}

// The call's arguments as the bridge reads them from the message the page
// posts for it.
shell::Body posted(std::uint64_t id, const std::string& command, ordered_json args) {
  const ordered_json message{{"id", id}, {"cmd", command}, {"headers", ordered_json::object()}, {"args", std::move(args)}};
  auto calls = shell::parse_bridge_message(common::dump_json(message));
  if (calls.size() != 1 || !calls.front()) fatal("the bridge did not read a benchmark call");
  return std::move(calls.front()->body);
}

struct Kind {
  const char* name;
  bool writes;
  // The arguments of the i-th statement, and the same statement run directly.
  std::function<ordered_json(int)> args;
  app::CommandTask task;
  std::function<void(Direct&, int)> direct;
};

}  // namespace

// An argument names the one statement kind to run, without the hop (for a
// profiler's count of one kind's instructions).
int main(int argc, char** argv) {
  const std::string_view only = argc > 1 ? argv[1] : "";
  const fs::path root = make_root();
  Commands commands;
  Direct direct(root / "direct.sqlite3");
  commands.call("wendrilo_db_open", {{"filename", "commands.sqlite3"}});
  commands.exec(kSchema);
  commands.exec("BEGIN IMMEDIATE");
  direct.exec("BEGIN IMMEDIATE");
  for (int i = 0; i < kRows; ++i) {
    commands.call("wendrilo_db_run", statement_args(kInsert, {"item " + std::to_string(i), i * 25, "a note"}));
    direct.insert("item " + std::to_string(i), i * 25);
  }
  commands.exec("COMMIT");
  direct.exec("COMMIT");

  const auto id = [](int i) { return i % (kRows - 50) + 1; };
  const Kind kinds[] = {
      {"insert", true, [](int i) { return statement_args(kInsert, {"new item", i, "a note"}); }, app::db_run,
       [](Direct& d, int i) { d.insert("new item", i); }},
      {"select_1", false, [&](int i) { return statement_args(kSelectOne, {id(i)}); }, app::db_select,
       [&](Direct& d, int i) { d.select(false, id(i)); }},
      {"select_50", false, [&](int i) { return statement_args(kSelectFifty, {id(i)}); }, app::db_select,
       [&](Direct& d, int i) { d.select(true, id(i)); }},
      {"update", true, [&](int i) { return statement_args(kUpdate, {i, id(i)}); }, app::db_run,
       [&](Direct& d, int i) { d.update(i, id(i)); }},
  };

  std::printf("microseconds per statement; %d statements per side per round\n", kPerRound);
  bench::Samples hop;
  double select_work = 0;
  for (const auto& kind : kinds) {
    if (!only.empty() && only != kind.name) continue;
    const std::string command = kind.writes ? "wendrilo_db_run" : "wendrilo_db_select";
    bench::Samples samples;
    for (int round = 0; round < kRounds; ++round) {
      std::vector<shell::Body> args;
      args.reserve(kPerRound);
      for (int i = 0; i < kPerRound; ++i) {
        args.push_back(posted(i + 1, command, kind.args(round * kPerRound + i)));
      }
      // Writes run inside a transaction, as a sale's do; its ends are not timed.
      if (kind.writes) {
        commands.exec("BEGIN IMMEDIATE");
        direct.exec("BEGIN IMMEDIATE");
      }
      auto ours = [&] {
        auto start = Clock::now();
        for (auto& a : args) commands.work(command, kind.task, std::move(a));
        samples.ours.push_back(micros_per(start, kPerRound));
      };
      auto reference = [&] {
        auto start = Clock::now();
        for (int i = 0; i < kPerRound; ++i) kind.direct(direct, round * kPerRound + i);
        samples.reference.push_back(micros_per(start, kPerRound));
      };
      if (round % 2 == 0) {
        ours();
        reference();
      } else {
        reference();
        ours();
      }
      if (kind.writes) {
        commands.exec("COMMIT");
        direct.exec("COMMIT");
      }
    }
    bench::report(std::string("command_work_") + kind.name, "us", samples);
    if (std::string_view(kind.name) == "select_1") select_work = bench::median(samples.ours);
  }

  if (!only.empty()) {
    fs::remove_all(root);
    return 0;
  }
  BareHandoff bare;
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    for (int i = 0; i < kPerRound; ++i) commands.call("wendrilo_db_select", statement_args(kSelectOne, {id(i)}));
    hop.ours.push_back(micros_per(start, kPerRound) - select_work);
    start = Clock::now();
    for (int i = 0; i < kPerRound; ++i) bare.round_trip();
    hop.reference.push_back(micros_per(start, kPerRound));
  }
  std::printf("command_hop: a select of one row through the dispatcher, less its work (%.2f us)\n", select_work);
  bench::report("command_hop", "us", hop);
  fs::remove_all(root);
  return 0;
}
