// Hostile statements and names, as a page script could send them: each answers
// a clear error and leaves the connection's flags, the files of the data
// directory and the next ordinary command as they were.
#include <fstream>
#include <set>

#include "replica_fixture.h"

namespace wendrilo::replica {
namespace {

namespace fs = std::filesystem;
using common::ordered_json;

// Every test here starts with shop.sqlite3 open, one row in items and two non-database files in
// the data directory.
class HostileInput : public ReplicaCommands {
 protected:
  // The limit is passed through so StatementLimit can shorten it to one second.
  explicit HostileInput(std::chrono::seconds limit = ReplicaState::kStatementLimit) : ReplicaCommands(limit) {}

  // The base SetUp must run first, because it points the data directory at a fresh folder before
  // anything is opened.
  void SetUp() override {
    ReplicaCommands::SetUp();
    ok("wendrilo_db_open", {{"filename", "shop.sqlite3"}});
    exec("CREATE TABLE items (id INTEGER PRIMARY KEY, qty INTEGER CHECK (qty >= 0))");
    run("INSERT INTO items (qty) VALUES (?)", {1});
    // These two files give the name cases real files that must neither be opened as databases nor
    // removed, and that the files() snapshot can check survived.
    std::ofstream(data_dir() / "wendrilo-device-pepper.sealed") << "sealed";
    std::ofstream(data_dir() / "lan-client.json") << "[]";
  }

  // The flags a statement could change, read natively on the connection itself.
  ordered_json flags() {
    // The flags are read natively and not through the commands, so they are seen as they stand
    // even if the read door itself is misbehaving.
    ordered_json out = ordered_json::object();
    // A failing ASSERT inside the lambda returns only from the lambda. The case_sensitive_like
    // line after it still runs.
    shell().handle().state<ReplicaState>()->with_slot([&](std::optional<Connection>& slot) {
      ASSERT_TRUE(slot);
      for (const char* pragma : {"foreign_keys", "ignore_check_constraints", "synchronous", "busy_timeout",
                                 "query_only", "writable_schema", "recursive_triggers"}) {
        sqlite3_stmt* statement = nullptr;
        std::string sql = std::string("PRAGMA ") + pragma;
        ASSERT_EQ(sqlite3_prepare_v2(slot->handle(), sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        out[pragma] = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
      }
      // Non-zero means no transaction is open, so a statement that left one open changes the
      // snapshot.
      out["autocommit"] = sqlite3_get_autocommit(slot->handle());
    });
    // This flag is observed through its effect rather than read: with LIKE case-insensitive, 'a'
    // LIKE 'A' gives 1.
    out["case_sensitive_like"] = select("SELECT 'a' LIKE 'A' AS v")[0]["v"];
    return out;
  }

  // Only the names are compared, so a new or removed file is caught but a changed file is not.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(data_dir())) names.insert(entry.path().filename().string());
    return names;
  }

  // The state that every hostile call must leave behind as it found it.
  struct Snapshot {
    ordered_json flags;
    std::set<std::string> files;
    ordered_json rows;
    // The defaulted comparison requires all three parts to be equal.
    bool operator==(const Snapshot&) const = default;
  };
  // Ordering by id keeps the rows comparable from one snapshot to the next.
  Snapshot snapshot() { return {flags(), files(), select("SELECT id, qty FROM items ORDER BY id")}; }

  // Builds the arguments for run and select with no parameters. The exec cases build their own
  // object with only "sql".
  static ordered_json statement(const std::string& sql) { return {{"sql", sql}, {"params", ordered_json::array()}}; }
};

std::string pragma_refusal(const std::string& name) {
  return "local database error: statement not allowed on wendrilo_db_select: PRAGMA \"" + name +
         "\" is not one this door accepts.          query_only stops a write to the DATABASE and not a write to a "
         "CONNECTION FLAG,          and a flag set here outlives the read window (WD-SEC-028).";
}

std::string select_shape_refusal(const std::string& words) {
  return "local database error: statement not allowed on wendrilo_db_select: \"" + words +
         "\" is not a shape this door accepts";
}

TEST_F(HostileInput, EachCaseAnswersAClearErrorAndChangesNothing) {
  const struct {
    const char* command;
    ordered_json args;
    const char* code;
    std::string message;
  } cases[] = {
      {"wendrilo_db_select", statement("EXPLAIN PRAGMA foreign_keys=ON"), "DATABASE_ERROR",
       pragma_refusal("FOREIGN_KEYS")},
      {"wendrilo_db_select", statement("EXPLAIN PRAGMA ignore_check_constraints=1"), "DATABASE_ERROR",
       pragma_refusal("IGNORE_CHECK_CONSTRAINTS")},
      {"wendrilo_db_select", statement("EXPLAIN QUERY PLAN PRAGMA synchronous=0"), "DATABASE_ERROR",
       pragma_refusal("SYNCHRONOUS")},
      {"wendrilo_db_select", statement("EXPLAIN PRAGMA case_sensitive_like=1"), "DATABASE_ERROR",
       pragma_refusal("CASE_SENSITIVE_LIKE")},
      {"wendrilo_db_select", statement("explain pragma busy_timeout=1"), "DATABASE_ERROR",
       pragma_refusal("BUSY_TIMEOUT")},
      {"wendrilo_db_select", statement("BEGIN"), "DATABASE_ERROR", select_shape_refusal("BEGIN")},
      {"wendrilo_db_select", statement("SAVEPOINT s"), "DATABASE_ERROR", select_shape_refusal("SAVEPOINT")},
      {"wendrilo_db_select", statement("ROLLBACK"), "DATABASE_ERROR", select_shape_refusal("ROLLBACK")},
      {"wendrilo_db_select", statement("END"), "DATABASE_ERROR", select_shape_refusal("END")},
      {"wendrilo_db_exec", {{"sql", std::string("BEGIN\0; DROP TABLE items", 24)}}, "DATABASE_ERROR",
       "local database error: statement not allowed on wendrilo_db_exec: it holds a NUL character"},
      {"wendrilo_db_run", statement(std::string("DELETE FROM items\0 WHERE id = 0", 31)), "DATABASE_ERROR",
       "local database error: statement not allowed on wendrilo_db_run: it holds a NUL character"},
      {"wendrilo_db_select", statement(" ;; PRAGMA foreign_keys=ON"), "DATABASE_ERROR", pragma_refusal("FOREIGN_KEYS")},
      {"wendrilo_db_select", statement("SELECT 1; PRAGMA foreign_keys=ON"), "DATABASE_ERROR",
       "local database error: Multiple statements provided"},
      {"wendrilo_db_run", statement("UPDATE items SET qty = qty; PRAGMA synchronous=0"), "DATABASE_ERROR",
       "local database error: Multiple statements provided"},
      {"wendrilo_db_exec", {{"sql", "CREATE TABLE t (a); PRAGMA ignore_check_constraints=1"}}, "DATABASE_ERROR",
       "local database error: statement not allowed on wendrilo_db_exec: it carries more than one statement"},
      {"wendrilo_db_select", statement("SELECT zeroblob(20000000) AS b"), "DATABASE_ERROR",
       "local database error: the answer would be larger than 64 MiB of JSON: read fewer rows or smaller values"},
      {"wendrilo_db_destroy", {{"filename", "shop.sqlite3-wal"}}, "DATABASE_NAME_INVALID",
       "database file name \"shop.sqlite3-wal\" is not allowed"},
      {"wendrilo_db_destroy", {{"filename", "wendrilo-device-pepper.sealed"}}, "DATABASE_NAME_INVALID",
       "database file name \"wendrilo-device-pepper.sealed\" is not allowed"},
      {"wendrilo_db_open", {{"filename", "wendrilo-device-pepper.sealed"}}, "DATABASE_NAME_INVALID",
       "database file name \"wendrilo-device-pepper.sealed\" is not allowed"},
      {"wendrilo_db_open", {{"filename", "lan-client.json"}}, "DATABASE_NAME_INVALID",
       "database file name \"lan-client.json\" is not allowed"},
  };
  const Snapshot before = snapshot();
  for (const auto& c : cases) {
    // fails checks the code and returns the message, and the message is compared in full.
    EXPECT_EQ(fails(c.code, c.command, c.args), c.message) << c.args.dump();
    // On a mismatch, the flags are printed after the call, since they are the part most likely to
    // have moved.
    EXPECT_TRUE(snapshot() == before) << c.args.dump() << " left " << flags().dump();
    // An ordinary write must still succeed after each refusal. Setting qty to itself changes no
    // row, so the snapshot taken in the next round still matches.
    run("UPDATE items SET qty = qty WHERE id = ?", {1});
  }
  // CHECK constraints still hold.
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_run", statement("INSERT INTO items (qty) VALUES (-1)")),
            "local database error: CHECK constraint failed: qty >= 0");
}

// Both BEGIN and ROLLBACK are refused on the read door. The exec and run between them therefore
// commit on their own, and the row is still there at the end.
TEST_F(HostileInput, TransactionControlOnTheReadDoorCannotDiscardLaterWrites) {
  fails("DATABASE_ERROR", "wendrilo_db_select", statement("BEGIN"));
  exec("CREATE TABLE later (a)");
  run("INSERT INTO later VALUES (?)", {1});
  fails("DATABASE_ERROR", "wendrilo_db_select", statement("ROLLBACK"));
  EXPECT_EQ(select("SELECT a FROM later"), ordered_json::parse(R"([{"a":1}])"));
}

// The same fixture with a one-second statement limit, so endless statements are stopped quickly.
class StatementLimit : public HostileInput {
 protected:
  StatementLimit() : HostileInput(std::chrono::seconds(1)) {}
};

// A recursive CTE with no stop condition, used as a prefix. Each test appends its own final
// SELECT, so the same endless row source runs on every door.
constexpr const char* kEndless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ";
const std::string kStopped = "local database error: the statement ran longer than the limit of 1 s and was stopped";

// After the stops, the snapshot must be unchanged: no copy table, no extra row, and no transaction
// left open.
TEST_F(StatementLimit, EndlessStatementsAreStoppedOnEveryDoor) {
  const Snapshot before = snapshot();
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_select", statement(std::string(kEndless) + "SELECT count(*) FROM c")),
            kStopped);
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_exec",
                  {{"sql", std::string("CREATE TABLE copy AS ") + kEndless + "SELECT count(*) FROM c"}}),
            kStopped);
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_run",
                  statement(std::string("INSERT INTO items (qty) ") + kEndless + "SELECT count(*) FROM c")),
            kStopped);
  EXPECT_TRUE(snapshot() == before);
}

TEST_F(StatementLimit, AWriteStoppedInsideATransactionRollsItBack) {
  // The transaction is opened through exec, so the stopped write below happens inside it.
  exec("BEGIN IMMEDIATE");
  run("INSERT INTO items (qty) VALUES (?)", {7});
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_run",
                  statement(std::string("INSERT INTO items (qty) ") + kEndless + "SELECT count(*) FROM c")),
            kStopped);
  // The runner's COMMIT is refused, so it cannot report the transaction as committed.
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_exec", {{"sql", "COMMIT"}}),
            "local database error: cannot commit - no transaction is active");
  // Only the setup row is left. The row with qty 7, inserted inside the transaction, went away
  // with the statement that was stopped.
  EXPECT_EQ(select("SELECT qty FROM items ORDER BY id"), ordered_json::parse(R"([{"qty":1}])"));
}

}  // namespace
}  // namespace wendrilo::replica
