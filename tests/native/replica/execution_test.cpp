// Running statements through the commands: the one-statement rules, the
// parameter count, the read window, the order of refusals and the lock.
#include <chrono>
#include <filesystem>
#include <future>

#include "replica/log_copier.h"
#include "replica/replica_state.h"
#include "replica_fixture.h"
#include "shell/bridge.h"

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

// A cached statement keeps the values of its last call bound. A later call
// with fewer values is refused rather than run with the earlier call's rest,
// and the next full call reads its own values, texts included.
TEST_F(Execution, AShortListNeverRunsWithAnEarlierCallsValues) {
  const struct {
    const char* command;
    const char* sql;
    ordered_json full;
  } cases[] = {
      {"wendrilo_db_run", "INSERT INTO items (id, name) VALUES (?, ?)", {1, "first"}},
      {"wendrilo_db_select", "SELECT id FROM items WHERE id = ? AND name = ?", {1, "first"}},
      {"wendrilo_db_run", "UPDATE items SET name = ? WHERE id = ?", {"renamed", 1}},
  };
  for (const auto& c : cases) {
    ok(c.command, {{"sql", c.sql}, {"params", c.full}});
    const ordered_json rows = select("SELECT id, name FROM items ORDER BY id");
    for (const ordered_json& short_list : {ordered_json{c.full[0]}, ordered_json::array()}) {
      EXPECT_EQ(fails("DATABASE_ERROR", c.command, {{"sql", c.sql}, {"params", short_list}}),
                "local database error: Wrong number of parameters passed to query. Got " +
                    std::to_string(short_list.size()) + ", needed 2")
          << c.sql;
    }
    EXPECT_EQ(select("SELECT id, name FROM items ORDER BY id"), rows) << c.sql;
  }
  EXPECT_EQ(run("INSERT INTO items (id, name) VALUES (?, ?)", {2, std::string(40, 's')}), 1);
  EXPECT_EQ(select("SELECT id FROM items WHERE id = ? AND name = ?", {2, std::string(40, 's')}),
            ordered_json::parse(R"([{"id":2}])"));
  EXPECT_EQ(select("SELECT id, name FROM items WHERE id = ?", {1}),
            ordered_json::parse(R"([{"id":1,"name":"renamed"}])"));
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

// Opening reads the whole schema before any command's clock runs; a large one
// takes SQLite thousands of steps, which the statement limit must not stop.
TEST_F(Execution, AFileWithALargeSchemaOpens) {
  for (int i = 0; i < 200; ++i) exec("CREATE TABLE t" + std::to_string(i) + " (a INTEGER PRIMARY KEY, b TEXT)");
  ok("wendrilo_db_close");
  ok("wendrilo_db_open", {{"filename", "shop.sqlite3"}});
  EXPECT_EQ(count(), 0);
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

// How often SQLite had to prepare the cached statement again.
int reprepares(ReplicaState& state, const std::string& sql) {
  return state.with_slot([&](std::optional<Connection>& slot) {
    CachedStatement* cached = slot->cache().find(sql);
    if (cached == nullptr) {
      ADD_FAILURE() << "not cached: " << sql;
      return -1;
    }
    return sqlite3_stmt_status(cached->statement.get(), SQLITE_STMTSTATUS_REPREPARE, 0);
  });
}

TEST_F(Execution, ReadsLeaveTheCachedStatementsPrepared) {
  auto state = shell().handle().state<ReplicaState>();
  const std::string insert = "INSERT INTO items (name) VALUES (?)";
  const struct {
    const char* sql;
    ordered_json params;
    bool kept;  // SQLite builds a table's shape into the statement, so it prepares that one afresh each time
  } reads[] = {
      {"SELECT id, name FROM items WHERE id = ?", {1}, true},
      {"WITH r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3) SELECT n FROM r", ordered_json::array(), true},
      {"PRAGMA table_info(\"items\")", ordered_json::array(), false},
  };
  int n = 0;
  for (const auto& read : reads) {
    EXPECT_EQ(run(insert, {"before " + std::to_string(n)}), 1);
    select(read.sql, read.params);
    select(read.sql, read.params);
    EXPECT_EQ(run(insert, {"after " + std::to_string(n++)}), 1);
    EXPECT_EQ(reprepares(*state, insert), 0) << read.sql;
    if (read.kept) {
      EXPECT_EQ(reprepares(*state, read.sql), 0) << read.sql;
    }
  }
  // A write sent through the read door still meets the window, and its switches
  // expire the cached insert, which is what the counts above would show.
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_select", {{"sql", "DELETE FROM items"}, {"params", ordered_json::array()}}),
            "local database error: attempt to write a readonly database");
  EXPECT_EQ(count(), 6);
  EXPECT_EQ(run(insert, {"last"}), 1);
  EXPECT_EQ(reprepares(*state, insert), 1);
}

// A cached statement whose table changed shape is prepared again by its first
// step: its rows have the columns the table has now.
TEST_F(Execution, ACachedSelectReadsTheTableAsItIsNow) {
  const std::string all = "SELECT * FROM items WHERE id = ?";
  run("INSERT INTO items (name) VALUES (?)", {"tea"});
  EXPECT_EQ(select(all, {1}), ordered_json::parse(R"([{"id":1,"name":"tea"}])"));
  exec("ALTER TABLE items ADD COLUMN price INTEGER");
  EXPECT_EQ(select(all, {1}), ordered_json::parse(R"([{"id":1,"name":"tea","price":null}])"));
  run("UPDATE items SET price = 5");
  exec("ALTER TABLE items ADD COLUMN note TEXT");
  exec("ALTER TABLE items DROP COLUMN price");
  EXPECT_EQ(select(all, {1}), ordered_json::parse(R"([{"id":1,"name":"tea","note":null}])"));
  // As many columns as before, one of them renamed: the row is written with the new name.
  exec("ALTER TABLE items RENAME COLUMN note TO remark");
  EXPECT_EQ(call("wendrilo_db_select", {{"sql", all}, {"params", {1}}}).text,
            R"([{"id":1,"name":"tea","remark":null}])");
}

// SQLite's own progress handler on the connection, interrupting every statement
// while `interrupting` is set; an interrupted write inside a transaction makes
// SQLite roll the whole transaction back.
void interrupt_statements(ReplicaState& state, bool& interrupting) {
  state.with_slot([&](std::optional<Connection>& slot) {
    sqlite3_progress_handler(slot->handle(), 1, [](void* flag) { return *static_cast<bool*>(flag) ? 1 : 0; },
                             &interrupting);
  });
}

TEST_F(Execution, WritesAfterAFailureThatEndedTheTransactionAreRefusedUntilItsRollback) {
  auto state = shell().handle().state<ReplicaState>();
  bool interrupting = false;
  interrupt_statements(*state, interrupting);
  const std::string insert = "INSERT INTO items (name) VALUES (?)";
  const std::string lost =
      "local database error: the open transaction was rolled back by a failed statement; nothing is written until "
      "the page's ROLLBACK";

  exec("BEGIN IMMEDIATE");
  run(insert, {"a"});
  interrupting = true;
  EXPECT_EQ(run_fails(insert, {"b"}), "local database error: interrupted");
  interrupting = false;
  // Sent with the interrupted write, before the page could know: each would commit alone.
  EXPECT_EQ(run_fails(insert, {"c"}), lost);
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_exec", {{"sql", "CREATE TABLE later (a)"}}), lost);
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_exec", {{"sql", "COMMIT"}}),
            "local database error: cannot commit - no transaction is active");
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_exec", {{"sql", "ROLLBACK TO x"}}), lost);
  EXPECT_EQ(count(), 0);  // reads still answer
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_exec", {{"sql", "ROLLBACK"}}),
            "local database error: cannot rollback - no transaction is active");
  EXPECT_EQ(run(insert, {"d"}), 1);

  // A failure that leaves the transaction open changes nothing; nor does one outside a transaction.
  exec("BEGIN IMMEDIATE");
  EXPECT_EQ(run_fails(insert, {"d"}), "local database error: UNIQUE constraint failed: items.name");
  EXPECT_EQ(run(insert, {"e"}), 1);
  exec("COMMIT");
  interrupting = true;
  EXPECT_EQ(run_fails(insert, {"f"}), "local database error: interrupted");
  interrupting = false;
  EXPECT_EQ(run(insert, {"g"}), 1);

  // A page that starts afresh with BEGIN (it was reloaded before its ROLLBACK) is not held back.
  exec("BEGIN IMMEDIATE");
  interrupting = true;
  run_fails(insert, {"h"});
  interrupting = false;
  exec("BEGIN IMMEDIATE");
  EXPECT_EQ(run(insert, {"i"}), 1);
  exec("COMMIT");
  EXPECT_EQ(select("SELECT name FROM items ORDER BY id"),
            ordered_json::parse(R"([{"name":"d"},{"name":"e"},{"name":"g"},{"name":"i"}])"));
}

// The page sends a transaction's first statements behind its BEGIN without
// waiting: after a BEGIN that failed, none of them may run, not even a read.
// The page sends its first statements behind its BEGIN, and its COMMIT behind
// its last writes, in one message: such a message stops at its first failure,
// wherever the failure came from, and names the call that failed.
TEST_F(Execution, ABatchThatHoldsATransactionsControlStopsAtItsFirstFailure) {
  const auto insert = [](const std::string& name) {
    return ordered_json{{"id", 0}, {"cmd", "wendrilo_db_run"},
                        {"args", {{"sql", "INSERT INTO items (name) VALUES (?)"}, {"params", {name}}}}};
  };
  const auto batch = [](std::vector<ordered_json> calls) {
    ordered_json message = ordered_json::array();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      calls[i]["id"] = i + 1;
      message.push_back(std::move(calls[i]));
    }
    return message.dump();
  };
  const auto exec_call = [](const std::string& sql) {
    return ordered_json{{"id", 0}, {"cmd", "wendrilo_db_exec"}, {"args", {{"sql", sql}}}};
  };
  const ordered_json whole_commit{{"id", 0}, {"cmd", "wendrilo_db_exec"}, {"args", {{"sql", "COMMIT"}, {"whole", true}}}};
  const auto oks = [](const std::vector<testing::Settled>& settled) {
    std::vector<bool> out;
    for (const auto& s : settled) out.push_back(s.ok);
    return out;
  };

  // Refused by SQLite while another transaction is open: nothing behind it
  // runs, and the open transaction is left as it was.
  exec("BEGIN IMMEDIATE");
  run("INSERT INTO items (name) VALUES (?)", {"theirs"});
  auto settled = testing::send_message(shell(), batch({exec_call("BEGIN IMMEDIATE"), insert("ours"), exec_call("SELECT 1")}));
  EXPECT_EQ(oks(settled), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(settled[1].value,
            "command wendrilo_db_run failed: not run: call 1 of the same batch (wendrilo_db_exec) failed before it: "
            "local database error: cannot start a transaction within a transaction");
  exec("COMMIT");
  EXPECT_EQ(select("SELECT name FROM items"), ordered_json::parse(R"([{"name":"theirs"}])"));

  // Failing before SQLite sees it, refused by the gate or lost on the way:
  // nothing behind it runs, and nothing is held back after.
  const std::vector<ordered_json> early_failures = {
      exec_call("BEGIN IMMEDIATE; DELETE FROM items"),
      ordered_json{{"id", 0}, {"cmd", "wendrilo_db_exec"}, {"args", {{"sql", "BEGIN IMMEDIATE"}, {"whole", "yes"}}}},
      ordered_json{{"id", 0}, {"cmd", "wendrilo_db_exec"}, {"bytes", {256}}},
  };
  for (const auto& begin : early_failures) {
    SCOPED_TRACE(begin.dump());
    settled = testing::send_message(shell(), batch({begin, insert("behind"), insert("also behind")}));
    EXPECT_EQ(oks(settled), (std::vector<bool>{false, false, false}));
  }
  EXPECT_EQ(count(), 1);

  // A call lost in the middle of a transaction's last batch: the writes before
  // it ran, but its COMMIT does not, and the ROLLBACK leaves nothing.
  exec("BEGIN IMMEDIATE");
  settled = testing::send_message(
      shell(), batch({insert("first"), ordered_json{{"id", 0}, {"cmd", "wendrilo_db_run"}, {"bytes", {-1}}}, insert("third"),
                      whole_commit}));
  EXPECT_EQ(oks(settled), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(settled[3].value,
            "command wendrilo_db_exec failed: not run: call 2 of the same batch (unreadable) failed before it: "
            "the bridge could not read this call: bytes must be numbers from 0 to 255");
  exec("ROLLBACK");
  EXPECT_EQ(count(), 1);

  // Without a transaction's control, the calls of a message go each on its own.
  settled = testing::send_message(shell(), batch({insert("theirs"), insert("next")}));
  EXPECT_EQ(oks(settled), (std::vector<bool>{false, true}));
  EXPECT_EQ(count(), 2);
}

// The page may send a COMMIT behind writes whose answers it has not seen:
// asked for the whole transaction, it commits only if every statement since
// the BEGIN succeeded, whichever way one failed.
TEST_F(Execution, ACommitAskingForTheWholeTransactionIsRefusedAfterAnyFailure) {
  const std::string insert = "INSERT INTO items (name) VALUES (?)";
  const ordered_json whole_commit = {{"sql", "COMMIT"}, {"whole", true}};
  const struct {
    const char* name;
    const char* code;
    const char* command;
    ordered_json args;
  } failures[] = {
      {"a constraint", "DATABASE_ERROR", "wendrilo_db_run", {{"sql", insert}, {"params", {"a"}}}},
      {"the gate", "DATABASE_ERROR", "wendrilo_db_run", {{"sql", "SELECT 1"}, {"params", ordered_json::array()}}},
      {"a parameter", "UNSUPPORTED_PARAMETER", "wendrilo_db_run", {{"sql", insert}, {"params", {ordered_json::object()}}}},
      {"a read", "DATABASE_ERROR", "wendrilo_db_select", {{"sql", "SELECT nonsense FROM nowhere"}, {"params", ordered_json::array()}}},
      {"its arguments", "", "wendrilo_db_run", {{"sql", insert}, {"params", "a"}}},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    exec("BEGIN IMMEDIATE");
    run(insert, {"a"});
    // No code: refused by the command layer, before the database.
    if (*failure.code == '\0') EXPECT_FALSE(call(failure.command, failure.args).ok);
    else fails(failure.code, failure.command, failure.args);
    run(insert, {"b"});
    EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_exec", whole_commit),
              "local database error: a statement of the transaction failed, so it is not committed; it waits for the "
              "page's ROLLBACK");
    exec("ROLLBACK");
    EXPECT_EQ(count(), 0);
  }

  // A failure before the BEGIN is not the transaction's.
  run_fails("INSERT INTO nowhere (a) VALUES (?)", {1});
  exec("BEGIN IMMEDIATE");
  run(insert, {"a"});
  ok("wendrilo_db_exec", whole_commit);
  EXPECT_EQ(count(), 1);

  // Only a COMMIT can ask, and it asks with a boolean.
  exec("BEGIN IMMEDIATE");
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_exec", {{"sql", "ROLLBACK"}, {"whole", true}}),
            "local database error: only a COMMIT can ask for the whole transaction");
  auto settled = call("wendrilo_db_exec", {{"sql", "COMMIT"}, {"whole", "yes"}});
  EXPECT_FALSE(settled.ok);
  exec("COMMIT");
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

// Arguments the bridge reads apart from the page's message answer exactly as
// the same arguments read as a value: each case runs in both forms.
TEST_F(Execution, ArgumentsReadFromThePagesMessageAnswerAsTheirValuesDo) {
  const struct {
    const char* command;
    const char* args;
  } cases[] = {
      {"wendrilo_db_select", R"m({"sql":"SELECT ? AS v, typeof(?1) AS t","params":[null]})m"},
      {"wendrilo_db_select", R"m({"params":[true],"sql":"SELECT ? AS v, typeof(?1) AS t"})m"},
      {"wendrilo_db_select", R"m({"sql":"SELECT ? AS v, typeof(?1) AS t","params":[false]})m"},
      {"wendrilo_db_select", R"m({"sql":"SELECT ? AS v, typeof(?1) AS t","params":[-9223372036854775808]})m"},
      {"wendrilo_db_select", R"m({"sql":"SELECT ? AS v, typeof(?1) AS t","params":[9223372036854775807]})m"},
      {"wendrilo_db_select", R"m({"sql":"SELECT ? AS v, typeof(?1) AS t","params":[9223372036854775808]})m"},
      {"wendrilo_db_select", R"m({"sql":"SELECT ? AS v, typeof(?1) AS t","params":[18446744073709551615]})m"},
      {"wendrilo_db_select", R"m({"sql":"SELECT ? AS v, typeof(?1) AS t","params":[-0.0]})m"},
      {"wendrilo_db_select", R"m({"sql":"SELECT ? AS v, typeof(?1) AS t","params":[2.5e-3]})m"},
      {"wendrilo_db_select", R"m({"sql":"SELECT ? AS v, typeof(?1) AS t","params":[""]})m"},
      {"wendrilo_db_select", R"m({"sql":"SELECT ? AS v, typeof(?1) AS t","params":["\u00e9\"\n"]})m"},
      {"wendrilo_db_select", R"m({"sql":"SELECT ? AS v, typeof(?1) AS t","params":[1,2]})m"},
      {"wendrilo_db_select", R"m({"sql":"SELECT ? AS v","params":[]})m"},
      // Longer than the characters kept inline, the text parameters after it.
      {"wendrilo_db_select",
       R"m({"params":["é","a longer text parameter, which also leaves the inline room behind it"],"sql":"SELECT ? AS first_value_of_a_statement_longer_than_the_room_kept_inline_for_its_characters, ?2 AS second_value_of_a_statement_longer_than_the_room_kept_inline_for_its_characters, length(?2) AS n"})m"},
      {"wendrilo_db_select", R"m({"sql":"PRAGMA user_version","params":[]})m"},
      {"wendrilo_db_select", R"m({"sql":"","params":[]})m"},
      {"wendrilo_db_run", R"m({"sql":"INSERT INTO items (name) VALUES (?)","params":["a"]})m"},
      {"wendrilo_db_run", R"m({"sql":"INSERT INTO items (name) VALUES (?)","params":["a"]})m"},
      {"wendrilo_db_run", R"m({"sql":"UPDATE items SET name = ? WHERE name = ?","params":["b","a"]})m"},
      {"wendrilo_db_run", R"m({"sql":"INSERT INTO items (name) VALUES (?) RETURNING id","params":["c"]})m"},
      {"wendrilo_db_run", R"m({"sql":"SELECT 1","params":[]})m"},
      {"wendrilo_db_run", R"m({"sql":"INSERT INTO items (name) VALUES (?)","params":[]})m"},
      {"wendrilo_db_exec", R"m({"sql":"CREATE TABLE t (a)","params":[]})m"},
      {"wendrilo_db_open", R"m({"sql":"x","params":[]})m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    const std::string message = std::string(R"({"id":1,"cmd":")") + c.command + R"(","args":)" + c.args + "}";
    auto calls = shell::parse_bridge_message(message);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls.front().has_value());
    ASSERT_TRUE(std::holds_alternative<shell::StatementArgs>(calls.front()->body));
    // The statement in each form; a write runs once in each, on a fresh table.
    exec("DELETE FROM items");
    auto read_apart = testing::start_call(shell(), c.command, std::move(calls.front()->body)).get();
    exec("DELETE FROM items");
    exec("DROP TABLE IF EXISTS t");
    auto as_value = call(c.command, *common::parse_json<ordered_json>(c.args));
    exec("DROP TABLE IF EXISTS t");
    EXPECT_EQ(read_apart.ok, as_value.ok);
    EXPECT_EQ(read_apart.text, as_value.text);
  }
}

// A statement as the bridge reads it apart from the page's message: the form
// in which a cached statement's admission lets a call skip the gate.
shell::Body read_apart(const char* command, const std::string& sql) {
  auto calls = shell::parse_bridge_message(std::string(R"({"id":1,"cmd":")") + command + R"(","args":)" +
                                           ordered_json{{"sql", sql}, {"params", ordered_json::array()}}.dump() + "}");
  if (calls.size() != 1 || !calls.front() || !std::holds_alternative<shell::StatementArgs>(calls.front()->body)) {
    ADD_FAILURE() << "the bridge did not read the statement apart: " << sql;
    return ordered_json::object();
  }
  return std::move(calls.front()->body);
}

// Texts the read door admits and the run door refuses: cached by a select,
// each keeps the run door's refusal, byte for byte, whether or not the read
// door saw it first; and that refusal never waits for the lock.
TEST_F(Execution, ACachedStatementPassesOnlyTheDoorThatAdmittedIt) {
  const char* const texts[] = {
      "PRAGMA table_info(items)",
      "SELECT name FROM items",
      "EXPLAIN UPDATE items SET name = 'x'",
  };
  auto state = shell().handle().state<ReplicaState>();
  for (const char* sql : texts) {
    SCOPED_TRACE(sql);
    // The refusal as the gate gives it before the text was ever cached.
    const auto refusal = testing::start_call(shell(), "wendrilo_db_run", read_apart("wendrilo_db_run", sql)).get();
    ASSERT_FALSE(refusal.ok);
    for (int pass = 0; pass < 3; ++pass) {
      EXPECT_TRUE(testing::start_call(shell(), "wendrilo_db_select", read_apart("wendrilo_db_select", sql)).get().ok);
      EXPECT_EQ(testing::start_call(shell(), "wendrilo_db_run", read_apart("wendrilo_db_run", sql)).get().text,
                refusal.text);
      std::future<testing::Settled> refused;
      state->with_slot([&](std::optional<Connection>&) {
        refused = testing::start_call(shell(), "wendrilo_db_run", read_apart("wendrilo_db_run", sql));
        // Answered while this thread holds the lock.
        ASSERT_EQ(refused.wait_for(std::chrono::seconds(30)), std::future_status::ready);
      });
      const auto again = refused.get();
      EXPECT_FALSE(again.ok);
      EXPECT_EQ(again.text, refusal.text);
    }
  }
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

// The log is copied back into the file beside the commands, in place of
// SQLite's checkpoint inside the commit: without that it would grow with every
// sale for as long as the program runs. The log file's length is the longest
// the log has been, whenever the copies ran.
TEST_F(Execution, CommitsKeepTheLogShortAndLoseNothing) {
  const std::string filler(3000, 'x');
  // A row takes a page of its own: uncopied, the log would grow past the
  // length at which a commit copies it itself, and on.
  constexpr int kRows = LogCopier::kRunawayPages + 2 * LogCopier::kMarkPages;
  struct Way {
    const char* table;
    bool in_transaction;
  };
  constexpr Way kWays[] = {{"on_its_own", false}, {"begin_commit", true}};
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.table);
    exec(std::string("CREATE TABLE ") + way.table + " (name TEXT)");
    for (int i = 0; i < kRows; ++i) {
      if (way.in_transaction) exec("BEGIN IMMEDIATE");
      run(std::string("INSERT INTO ") + way.table + " (name) VALUES (?)", {std::to_string(i) + filler});
      if (way.in_transaction) exec("COMMIT");
    }
  }
  const auto log = data_dir() / "shop.sqlite3-wal";
  constexpr std::uintmax_t kFrame = 24 + 4096;
  EXPECT_LT(std::filesystem::file_size(log), (LogCopier::kRunawayPages + LogCopier::kMarkPages) * kFrame);
  // Closed while a copy may be under way, nothing is lost.
  ok("wendrilo_db_close");
  ok("wendrilo_db_open", {{"filename", "shop.sqlite3"}});
  for (const Way& way : kWays) {
    EXPECT_EQ(select(std::string("SELECT count(*) AS n FROM ") + way.table)[0]["n"], kRows) << way.table;
  }
}

}  // namespace
}  // namespace wendrilo::replica
