// The database commands through the dispatcher, as the page calls them, against
// the same SQL run directly on SQLite in this process (same pragmas, statements
// prepared once). Prints each pair's ratio at the end.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <string>

#include "app/setup.h"
#include "common/fatal.h"
#include "common/json.h"
#include "shell/headless/headless_shell.h"

namespace {

namespace fs = std::filesystem;
using wendrilo::common::fatal;
using wendrilo::common::ordered_json;
using wendrilo::shell::headless::HeadlessShell;

constexpr int kRows = 1000;
constexpr const char* kSchema = "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price INTEGER, note TEXT)";
constexpr const char* kInsert = "INSERT INTO items (name, price, note) VALUES (?, ?, ?)";
constexpr const char* kSelectOne = "SELECT id, name, price, note FROM items WHERE id = ?";
constexpr const char* kSelectFifty = "SELECT id, name, price, note FROM items WHERE id > ? ORDER BY id LIMIT 50";

// Builds the shell from the application's own configuration and shell config, so the commands run
// through the same dispatcher the page reaches.
HeadlessShell build_shell() {
  wendrilo::shell::Builder builder;
  wendrilo::app::configure(builder);
  return HeadlessShell(std::move(builder).build(wendrilo::app::shell_config()));
}

// The commands' side: one call at a time, waiting for its answer as the page's promise does.
class Commands {
 public:
  Commands() : shell_(build_shell()) {}

  // Blocks on the promise until the responder fires; capturing `answer` by reference holds only
  // because `get()` waits for that answer before `answer` leaves scope. A rejected command is
  // fatal, so every timed iteration is a success.
  ordered_json call(const char* command, ordered_json args) {
    std::promise<std::pair<bool, ordered_json>> answer;
    auto settled = answer.get_future();
    shell_.invoke(command, std::move(args), [&answer](bool ok, ordered_json value) {
      answer.set_value({ok, std::move(value)});
    });
    auto [ok, value] = settled.get();
    if (!ok) fatal(std::string(command) + " failed: " + value.dump());
    return value;
  }
  // The result is dropped: used for the schema and for BEGIN/COMMIT around batches.
  void exec(const char* sql) { call("wendrilo_db_exec", {{"sql", sql}}); }
  ordered_json run(const char* sql, ordered_json params) {
    return call("wendrilo_db_run", {{"sql", sql}, {"params", std::move(params)}});
  }
  ordered_json select(const char* sql, ordered_json params) {
    return call("wendrilo_db_select", {{"sql", sql}, {"params", std::move(params)}});
  }

 private:
  HeadlessShell shell_;
};

// The reference: the same statements straight on SQLite.
class Direct {
 public:
  // Opened without SQLite's own mutex, since only this thread uses it; the schema is created
  // before preparing because preparing against a missing table fails and ends the run.
  explicit Direct(const fs::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      fatal("cannot open the reference database");
    }
    exec("PRAGMA journal_mode=WAL");
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA foreign_keys=OFF");
    exec("PRAGMA synchronous=NORMAL");
    exec(kSchema);
    insert_ = prepare(kInsert);
    select_one_ = prepare(kSelectOne);
    select_fifty_ = prepare(kSelectFifty);
  }

  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fatal(sqlite3_errmsg(db_));
  }

  // SQLITE_TRANSIENT makes SQLite copy the name, so the caller's string need not outlive the call;
  // all three parameters are rebound each time, and the reset lets the one prepared statement be
  // stepped again.
  void insert(const std::string& name, std::int64_t price) {
    sqlite3_bind_text(insert_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert_, 2, price);
    sqlite3_bind_text(insert_, 3, "a note", -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert_) != SQLITE_DONE) fatal(sqlite3_errmsg(db_));
    sqlite3_reset(insert_);
  }

  // Reads every column of every row, as the commands must.
  std::int64_t select(bool fifty, std::int64_t id) {
    sqlite3_stmt* statement = fifty ? select_fifty_ : select_one_;
    sqlite3_bind_int64(statement, 1, id);
    std::int64_t sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      sum += sqlite3_column_int64(statement, 0) + sqlite3_column_int64(statement, 2);
      sum += sqlite3_column_bytes(statement, 1) + sqlite3_column_bytes(statement, 3);
      benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
      benchmark::DoNotOptimize(sqlite3_column_text(statement, 3));
    }
    sqlite3_reset(statement);
    return sum;
  }

 private:
  // Prepared once as persistent; a failure is fatal, so the statement members are never null after
  // construction.
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      fatal(sqlite3_errmsg(db_));
    }
    return statement;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* select_one_ = nullptr;
  sqlite3_stmt* select_fifty_ = nullptr;
};

// Declaration order matters: `root` is initialised first, so XDG_DATA_HOME already names the fresh
// folder when `commands` builds its shell, and `direct` is built last inside that folder.
struct Fixture {
  fs::path root;
  Commands commands;
  Direct direct;

  // mkdtemp fills in the XXXXXX in place, so `pattern` becomes the created folder's path.
  static fs::path make_root() {
    std::string pattern = (fs::temp_directory_path() / "wendrilo-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fatal("cannot create the benchmark folder");
    ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    return pattern;
  }

  // Seeds both databases with the same 1000 rows inside one transaction each, so the seeding is
  // not a commit per row; row 3 is "item 3" at price 75.
  Fixture() : root(make_root()), direct(root / "direct.sqlite3") {
    commands.call("wendrilo_db_open", {{"filename", "commands.sqlite3"}});
    commands.exec(kSchema);
    commands.exec("BEGIN IMMEDIATE");
    direct.exec("BEGIN IMMEDIATE");
    for (int i = 0; i < kRows; ++i) {
      commands.run(kInsert, {"item " + std::to_string(i), i * 25, "a note"});
      direct.insert("item " + std::to_string(i), i * 25);
    }
    commands.exec("COMMIT");
    direct.exec("COMMIT");
  }
  // Removes the folder and both database files in it.
  ~Fixture() { fs::remove_all(root); }
};

// Built on first use and kept for the whole run, so every benchmark shares the same two databases
// and the rows earlier benchmarks added.
Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void commands_insert_one(benchmark::State& state) {
  std::int64_t i = 0;
  // Each iteration is its own autocommit insert with prices 1, 2, 3, ...; the rows stay in the
  // table for later benchmarks.
  for (auto _ : state) fixture().commands.run(kInsert, {"new item", ++i, "a note"});
}
void direct_insert_one(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) fixture().direct.insert("new item", ++i);
}

void commands_select(benchmark::State& state, bool fifty) {
  std::int64_t i = 0;
  for (auto _ : state) {
    // The id runs over 1..950 and wraps: at i = 949 the id is 950, and select_50 then reads ids
    // 951..1000, still a full 50 rows; i = 950 wraps back to 1.
    auto rows = fixture().commands.select(fifty ? kSelectFifty : kSelectOne, {i++ % (kRows - 50) + 1});
    benchmark::DoNotOptimize(rows);
  }
}
void direct_select(benchmark::State& state, bool fifty) {
  std::int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(fixture().direct.select(fifty, i++ % (kRows - 50) + 1));
}

// One iteration is 100 inserts (prices 0..99) between BEGIN IMMEDIATE and COMMIT, so the commit is
// paid once per 100 rows.
void commands_transaction(benchmark::State& state) {
  for (auto _ : state) {
    fixture().commands.exec("BEGIN IMMEDIATE");
    for (int i = 0; i < 100; ++i) fixture().commands.run(kInsert, {"batch item", i, "a note"});
    fixture().commands.exec("COMMIT");
  }
}
void direct_transaction(benchmark::State& state) {
  for (auto _ : state) {
    fixture().direct.exec("BEGIN IMMEDIATE");
    for (int i = 0; i < 100; ++i) fixture().direct.insert("batch item", i);
    fixture().direct.exec("COMMIT");
  }
}

// Prints, after the usual table, how many times slower each command path is
// than its direct reference: in wall time (the page's wait, thread hand-offs
// included) and in CPU time of the whole process (the work done).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Only iteration runs are kept, not repetition aggregates, keyed by function name; a later run
  // of the same name overwrites the earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        times_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
  }

  // Pairs each "commands/X" with "direct/X" and skips any without a partner; the map is ordered,
  // so pairs print in name order.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\ncommands through the dispatcher against SQLite called directly (same run):\n");
    for (const auto& [name, times] : times_) {
      if (!name.starts_with("commands/")) continue;
      std::string pair = name.substr(std::string_view("commands/").size());
      auto reference = times_.find("direct/" + pair);
      if (reference == times_.end()) continue;
      const auto& [wall, cpu] = times;
      const auto& [direct_wall, direct_cpu] = reference->second;
      // For example, wall 40.00 us against 2.00 us prints a ratio of 20.0.
      std::printf("  %-16s wall %9.2f us / %8.2f us = %5.1f   cpu %9.2f us / %8.2f us = %5.1f\n", pair.c_str(), wall,
                  direct_wall, wall / direct_wall, cpu, direct_cpu, cpu / direct_cpu);
    }
  }

 private:
  std::map<std::string, std::pair<double, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  using benchmark::RegisterBenchmark;
  // All benchmarks report in microseconds; CPU time is the whole process's, so the dispatcher's
  // threads count, while real time decides the iterations.
  for (auto* b : {RegisterBenchmark("commands/insert_one", commands_insert_one),
                  RegisterBenchmark("direct/insert_one", direct_insert_one),
                  RegisterBenchmark("commands/select_1", commands_select, false),
                  RegisterBenchmark("direct/select_1", direct_select, false),
                  RegisterBenchmark("commands/select_50", commands_select, true),
                  RegisterBenchmark("direct/select_50", direct_select, true),
                  RegisterBenchmark("commands/transaction_100", commands_transaction),
                  RegisterBenchmark("direct/transaction_100", direct_transaction)}) {
    b->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
  }
  // Initialize takes the library's own flags; any argument left over ends the program with status
  // 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Builds the fixture before any benchmark runs, so the seeding is not timed in the first one.
  fixture();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
