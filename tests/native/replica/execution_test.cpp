// Running statements through the commands: the one-statement rules, the
// parameter count, the read window, the order of refusals and the lock.
#include <chrono>
#include <future>

#include "replica/replica_state.h"
#include "replica_fixture.h"

namespace wendrilo::replica {
namespace {

using common::ordered_json;

class Execution : public ReplicaCommands {
 protected:
  void SetUp() override {
    ReplicaCommands::SetUp();
    ok("wendrilo_db_open", {{"filename", "shop.sqlite3"}});
    exec("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT UNIQUE)");
  }

  ordered_json count() { return select("SELECT count(*) AS n FROM items")[0]["n"]; }

  std::string run_fails(const std::string& sql, ordered_json params = ordered_json::array()) {
    return fails("DATABASE_ERROR", "wendrilo_db_run", {{"sql", sql}, {"params", std::move(params)}});
  }
};

TEST_F(Execution, ExecRunsExactlyOneStatement) {
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_exec", {{"sql", "BEGIN IMMEDIATE; COMMIT"}}),
            "local database error: statement not allowed on wendrilo_db_exec: it carries more than one statement");
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_exec", {{"sql", "COMMIT"}}),
            "local database error: cannot commit - no transaction is active");  // the BEGIN did not run
  // The rest is never prepared (that would apply a PRAGMA in it), so even a
  // rest SQLite could not read counts as a further statement.
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_exec", {{"sql", "BEGIN; nonsense"}}),
            "local database error: statement not allowed on wendrilo_db_exec: it carries more than one statement");
  exec("BEGIN IMMEDIATE; ; -- the runner's habit\n/* trailing */");
  exec("COMMIT");
}

TEST_F(Execution, RunChecksTheStatementBeforeItWrites) {
  const struct {
    const char* sql;
    ordered_json params;
    const char* message;
  } cases[] = {
      {"INSERT INTO items (id, name) VALUES (?, ?)",
       {1},
       "Wrong number of parameters passed to query. Got 1, needed 2"},
      {"INSERT INTO items (id, name) VALUES (?, ?)",
       {1, "a", 3, 4},
       "Wrong number of parameters passed to query. Got 4, needed 2"},
      {"INSERT INTO items (name) VALUES (?)", ordered_json::array(),
       "Wrong number of parameters passed to query. Got 0, needed 1"},
      {"INSERT INTO items (name) VALUES (:name)", ordered_json::array(),
       "Wrong number of parameters passed to query. Got 0, needed 1"},
      {"INSERT INTO items (name) VALUES ('a'); INSERT INTO items (name) VALUES ('b')", ordered_json::array(),
       "Multiple statements provided"},
      {"INSERT INTO items (name) VALUES ('a') RETURNING id", ordered_json::array(),
       "Execute returned results - did you mean to call query?"},
      {"INSERT INTO missing VALUES (1)", ordered_json::array(), "no such table: missing"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_fails(c.sql, c.params), std::string("local database error: ") + c.message) << c.sql;
  }
  EXPECT_EQ(count(), 0);  // not even the statement with RETURNING wrote
}

TEST_F(Execution, RunAnswersTheRowsChangedAndReusesItsStatement) {
  const std::string insert = "INSERT INTO items (name) VALUES (?)";
  for (const char* name : {"a", "b", "c"}) EXPECT_EQ(run(insert, {name}), 1);
  EXPECT_EQ(run("INSERT INTO items (name) VALUES ('d');  -- one statement"), 1);
  EXPECT_EQ(run_fails(insert, {"a"}), "local database error: UNIQUE constraint failed: items.name");
  EXPECT_EQ(run(insert, {"e"}), 1);  // the failed step left the cached statement usable
  EXPECT_EQ(run("UPDATE items SET name = name || '!' WHERE id > ?", {1}), 4);
  EXPECT_EQ(run("DELETE FROM items WHERE name = ?", {"nobody"}), 0);
  // More distinct statements than the cache holds, then the first one again.
  for (int i = 0; i < 20; ++i) run("DELETE FROM items WHERE id = " + std::to_string(100 + i));
  EXPECT_EQ(run(insert, {"f"}), 1);
  EXPECT_EQ(count(), 6);
}

TEST_F(Execution, TransactionsSpanCommands) {
  exec("BEGIN IMMEDIATE");
  run("INSERT INTO items (name) VALUES (?)", {"a"});
  EXPECT_EQ(count(), 1);
  exec("ROLLBACK");
  EXPECT_EQ(count(), 0);
}

TEST_F(Execution, AWriteInsideSelectFailsAndTheNextRunStillWrites) {
  run("INSERT INTO items (name) VALUES (?)", {"a"});
  for (const char* sql : {"DELETE FROM items", "INSERT INTO items (name) VALUES ('x') RETURNING id"}) {
    EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_select", {{"sql", sql}, {"params", ordered_json::array()}}),
              "local database error: attempt to write a readonly database");
  }
  EXPECT_EQ(run("INSERT INTO items (name) VALUES (?)", {"b"}), 1);
  // Failures before the first step close the window too.
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_select",
                  {{"sql", "SELECT * FROM items WHERE id = ?"}, {"params", ordered_json::array()}}),
            "local database error: Wrong number of parameters passed to query. Got 0, needed 1");
  EXPECT_EQ(
      fails("DATABASE_ERROR", "wendrilo_db_select", {{"sql", "SELECT 1; SELECT 2"}, {"params", ordered_json::array()}}),
      "local database error: Multiple statements provided");
  exec("CREATE INDEX items_name ON items (name)");
  EXPECT_EQ(count(), 2);
}

TEST_F(Execution, GateAndParametersAreCheckedBeforeTheOpenDatabase) {
  ok("wendrilo_db_close");
  const struct {
    const char* command;
    ordered_json args;
    const char* code;
  } cases[] = {
      {"wendrilo_db_exec", {{"sql", "END"}}, "DATABASE_ERROR"},
      {"wendrilo_db_run", {{"sql", "SELECT 1"}, {"params", ordered_json::array()}}, "DATABASE_ERROR"},
      {"wendrilo_db_run",
       {{"sql", "INSERT INTO items VALUES (?)"}, {"params", {ordered_json::object()}}},
       "UNSUPPORTED_PARAMETER"},
      {"wendrilo_db_select", {{"sql", "PRAGMA user_version"}, {"params", ordered_json::array()}}, "DATABASE_ERROR"},
      {"wendrilo_db_select", {{"sql", "SELECT ?"}, {"params", {{1, 256}}}}, "UNSUPPORTED_PARAMETER"},
      {"wendrilo_db_exec", {{"sql", "CREATE TABLE t (a)"}}, "DATABASE_NOT_OPEN"},
      {"wendrilo_db_run", {{"sql", "INSERT INTO items VALUES (?, ?)"}, {"params", {1}}}, "DATABASE_NOT_OPEN"},
      {"wendrilo_db_select",
       {{"sql", "SELECT nonsense FROM nowhere"}, {"params", ordered_json::array()}},
       "DATABASE_NOT_OPEN"},
  };
  for (const auto& c : cases) fails(c.code, c.command, c.args);
}

TEST_F(Execution, MissingArgumentsAreRejectedByTheCommandLayer) {
  auto settled = call("wendrilo_db_exec", ordered_json::object());
  EXPECT_FALSE(settled.ok);
  EXPECT_EQ(settled.value,
            "invalid args `sql` for command `wendrilo_db_exec`: command wendrilo_db_exec missing required key sql");
  settled = call("wendrilo_db_select", {{"sql", "SELECT 1"}, {"params", {{"a", 1}}}});
  EXPECT_FALSE(settled.ok);
  EXPECT_EQ(settled.value,
            "invalid args `params` for command `wendrilo_db_select`: invalid type: map, expected a sequence");
}

TEST_F(Execution, CommandsSentAtOnceWaitForTheLockInTheirOwnTasks) {
  auto state = shell().handle().state<ReplicaState>();
  std::future<testing::Settled> write, read;
  state->with_slot([&](std::optional<Connection>&) {
    // This thread holds the lock: had either call waited on it here, start_call would never return.
    write = testing::start_call(shell(), "wendrilo_db_run",
                                ordered_json{{"sql", "INSERT INTO items (name) VALUES (?)"}, {"params", {"a"}}});
    read = testing::start_call(shell(), "wendrilo_db_select",
                               ordered_json{{"sql", "SELECT name FROM items"}, {"params", ordered_json::array()}});
    EXPECT_EQ(write.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_EQ(read.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  });
  auto written = write.get();
  auto rows = read.get();
  EXPECT_TRUE(written.ok);
  EXPECT_EQ(written.value, 1);
  ASSERT_TRUE(rows.ok);
  EXPECT_TRUE(rows.value == ordered_json::array() || rows.value == ordered_json::parse(R"([{"name":"a"}])"));
}

}  // namespace
}  // namespace wendrilo::replica
