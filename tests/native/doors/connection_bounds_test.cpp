// What every door holds a statement to on the shop connection itself, past the
// gate's words: functions that reach into the process are refused wherever a
// statement names them, and no value beyond the answer cap is ever built.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "doors_driver.h"

namespace wendrilo::doors_test {
namespace {

// One refused request. Its id keys the answer, and its door is the command that carries the
// statement.
struct Case {
  const char* id;
  const char* door;
  // The function a refusal names, upper-cased as the gate quotes words.
  const char* function;
  // The statement sent; params are bound only on doors other than wendrilo_db_exec.
  std::string sql;
  ordered_json params = ordered_json::array();
};

// Opens shop.sqlite3, creates notes and inserts one row before the cases, which name the notes
// table. The single row is what the later "after" check counts.
std::vector<std::string> opened_with_notes(const std::vector<Case>& cases) {
  std::vector<std::string> lines{
      request("open", "wendrilo_db_open", {{"filename", "shop.sqlite3"}}),
      request("notes", "wendrilo_db_exec", {{"sql", "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"}}),
      request("note", "wendrilo_db_run", statement("INSERT INTO notes (body) VALUES ('tea')")),
  };
  for (const auto& c : cases) {
    // The exec door takes only SQL text, while the select and run doors take SQL with bound
    // parameters.
    ordered_json args =
        std::string(c.door) == "wendrilo_db_exec" ? ordered_json{{"sql", c.sql}} : statement(c.sql, c.params);
    lines.push_back(request(c.id, c.door, args));
  }
  return lines;
}

// Every case must have an answer with ok false, code DATABASE_ERROR, and the message the caller
// builds from that case. A missing answer stops the check at that case.
void expect_refused(const DoorsRun& run, const std::vector<Case>& cases,
                    const std::function<std::string(const Case&)>& message) {
  for (const auto& c : cases) {
    ASSERT_TRUE(run.answers.contains(c.id)) << c.id;
    const auto& answer = run.answers.at(c.id);
    EXPECT_FALSE(answer["ok"].get<bool>()) << c.id << ": " << answer.dump();
    EXPECT_EQ(answer["error"]["code"], "DATABASE_ERROR") << c.id;
    EXPECT_EQ(answer["error"]["message"], message(c)) << c.id;
  }
}

// The refused function is reached through every shape listed here. These are a changed letter
// case, a quoted name, a CTE, a WHERE clause, EXPLAIN, INSERT, UPDATE and DELETE, CHECK, a
// generated column, an index expression, CREATE TABLE AS, and bound parameters. Each refusal names
// the function in upper case.
TEST(ConnectionBounds, FunctionsThatReachIntoTheProcessAreRefusedOnEveryDoor) {
  // An eight-byte value bound as an array parameter, so a refusal cannot hinge on the value being
  // written inline in the SQL text.
  const ordered_json pointer = ordered_json::array({0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41});
  const std::vector<Case> cases = {
      {"address", "wendrilo_db_select", "FTS3_TOKENIZER", "SELECT hex(fts3_tokenizer('simple')) AS p"},
      {"register", "wendrilo_db_select", "FTS3_TOKENIZER", "SELECT fts3_tokenizer('simple', x'4141414141414141') AS p"},
      {"register-bound",
       "wendrilo_db_select",
       "FTS3_TOKENIZER",
       "SELECT fts3_tokenizer(?, ?) AS p",
       {"simple", pointer}},
      {"upper-case", "wendrilo_db_select", "FTS3_TOKENIZER", "select FTS3_Tokenizer('porter') as p"},
      {"quoted-name", "wendrilo_db_select", "FTS3_TOKENIZER", "SELECT \"fts3_tokenizer\"('simple') AS p"},
      {"in-a-cte", "wendrilo_db_select", "FTS3_TOKENIZER",
       "WITH t(p) AS (SELECT fts3_tokenizer('simple')) SELECT p FROM t"},
      {"in-where", "wendrilo_db_select", "FTS3_TOKENIZER",
       "SELECT 1 AS one WHERE fts3_tokenizer('unicode61') IS NOT NULL"},
      {"explained", "wendrilo_db_select", "FTS3_TOKENIZER", "EXPLAIN SELECT fts3_tokenizer('simple')"},
      {"extension", "wendrilo_db_select", "LOAD_EXTENSION", "SELECT load_extension('/nonexistent/x.so') AS e"},
      {"build", "wendrilo_db_select", "SQLITE_COMPILEOPTION_GET", "SELECT sqlite_compileoption_get(0) AS o"},
      {"insert", "wendrilo_db_run", "FTS3_TOKENIZER", "INSERT INTO notes (body) VALUES (fts3_tokenizer('simple'))"},
      {"update", "wendrilo_db_run", "FTS3_TOKENIZER", "UPDATE notes SET body = fts3_tokenizer('simple', ?)", {pointer}},
      {"delete", "wendrilo_db_run", "LOAD_EXTENSION", "DELETE FROM notes WHERE body = load_extension('x')"},
      {"table-as", "wendrilo_db_exec", "FTS3_TOKENIZER", "CREATE TABLE leak AS SELECT fts3_tokenizer('simple') AS p"},
      {"check", "wendrilo_db_exec", "FTS3_TOKENIZER", "CREATE TABLE c (a TEXT CHECK (fts3_tokenizer(a) IS NULL))"},
      {"generated", "wendrilo_db_exec", "FTS3_TOKENIZER",
       "CREATE TABLE g (a TEXT, b TEXT AS (fts3_tokenizer('simple')))"},
      {"index-on", "wendrilo_db_exec", "FTS3_TOKENIZER", "CREATE INDEX leak_ix ON notes (fts3_tokenizer(body))"},
      {"rebuild-copy", "wendrilo_db_exec", "FTS3_TOKENIZER",
       "INSERT INTO notes (body) SELECT fts3_tokenizer('simple')"},
  };
  // All cases go through one harness run, so a refusal must not end the process or spoil the
  // connection for later requests.
  ScratchHome home;
  auto lines = opened_with_notes(cases);
  // What the page does send still runs, and the file is as it was.
  lines.push_back(request("after", "wendrilo_db_select",
                          statement("SELECT count(*) AS n, json_extract('{\"a\":1}', '$.a') AS a, "
                                    "datetime('now') IS NOT NULL AS d, changes() AS c FROM notes")));
  // Exit status 0 shows the harness outlived every refused statement.
  const auto run = run_doors(home.path(), lines);
  EXPECT_EQ(run.status, 0);
  expect_refused(run, cases, [](const Case& c) {
    return "local database error: statement not allowed on " + std::string(c.door) + ": the function \"" + c.function +
           "\" is not one this door accepts";
  });
  ASSERT_TRUE(run.answers.contains("after"));
  // n is 1 because only the setup row exists. changes() is still 1 from that insert, which shows
  // none of the refused INSERT, UPDATE or DELETE statements ran.
  EXPECT_EQ(run.answers.at("after")["value"], ordered_json::parse(R"([{"a":1,"c":1,"d":1,"n":1}])"));
}

// A column's default is evaluated where a row is written, where the
// authorizer is not asked: SQLite's own guard refuses these two there.
TEST(ConnectionBounds, ADefaultCannotCarryAFunctionIntoTheProcess) {
  // Defaults run when a row is written, not when the table is created. The two INSERT ... DEFAULT
  // VALUES requests are the ones expected to fail.
  ScratchHome home;
  // These answers are keyed by function name, so the loop below can find them by that name. The
  // function field stays empty because the expected message is built from the name.
  const auto run = run_doors(
      home.path(),
      opened_with_notes({
          {"tokenizer", "wendrilo_db_exec", "", "CREATE TABLE d1 (a TEXT DEFAULT (fts3_tokenizer('simple')))"},
          {"extension", "wendrilo_db_exec", "", "CREATE TABLE d2 (a TEXT DEFAULT (load_extension('/x.so')))"},
          {"fts3_tokenizer", "wendrilo_db_run", "", "INSERT INTO d1 DEFAULT VALUES"},
          {"load_extension", "wendrilo_db_run", "", "INSERT INTO d2 DEFAULT VALUES"},
      }));
  EXPECT_EQ(run.status, 0);
  // Both failures use SQLite's own wording, not the door's "not one this door accepts".
  for (const std::string function : {"fts3_tokenizer", "load_extension"}) {
    ASSERT_TRUE(run.answers.contains(function));
    EXPECT_EQ(run.answers.at(function)["error"]["message"], "local database error: unsafe use of " + function + "()");
  }
}

// Each case would build a value from 68 MB to 300 MB. "replaced" doubles the 34,000,000 hex digits
// of 17,000,000 zero bytes to 68,000,000. "hex-of-random" doubles 150,000,000 bytes to
// 300,000,000. The "below" request builds 60,000,000, so the limit lies between 60 MB and 68 MB.
TEST(ConnectionBounds, AValueBeyondTheAnswerCapIsRefusedBeforeItIsBuilt) {
  // Each would build a value of 68 MB to 300 MB. The answers of some are
  // small, so only SQLite's own limit can refuse them.
  const std::vector<Case> cases = {
      {"hex-of-random", "wendrilo_db_select", "", "SELECT hex(randomblob(150000000)) AS h"},
      {"length-only", "wendrilo_db_select", "", "SELECT length(zeroblob(100000000)) AS n"},
      {"replaced", "wendrilo_db_select", "", "SELECT length(replace(hex(zeroblob(17000000)), '0', '00')) AS n"},
      {"grown", "wendrilo_db_select", "",
       "WITH RECURSIVE r(n, s) AS (SELECT 0, '' UNION ALL SELECT n + 1, s || "
       "hex(zeroblob(10000000)) FROM r "
       "WHERE n < 5) SELECT max(length(s)) AS n FROM r"},
      {"aggregated", "wendrilo_db_select", "",
       "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n "
       "< 40) "
       "SELECT length(group_concat(hex(zeroblob(1000000)), '')) AS n FROM r"},
      {"stored", "wendrilo_db_run", "", "INSERT INTO notes (body) VALUES (randomblob(100000000))"},
      {"copied", "wendrilo_db_exec", "", "CREATE TABLE big AS SELECT zeroblob(100000000) AS b"},
  };
  ScratchHome home;
  auto lines = opened_with_notes(cases);
  // Just below the cap is still built and answered.
  lines.push_back(request("below", "wendrilo_db_select", statement("SELECT length(zeroblob(60000000)) AS n")));
  // All cases run in one process, so none of the refused builds may crash it.
  const auto run = run_doors(home.path(), lines);
  EXPECT_EQ(run.status, 0);
  // Every case is refused with the same fixed message, whichever door carried it.
  expect_refused(run, cases, [](const Case&) { return std::string("local database error: string or blob too big"); });
  ASSERT_TRUE(run.answers.contains("below"));
  // The 60,000,000-byte blob is built and its length answered, so the limit sits above it.
  EXPECT_EQ(run.answers.at("below")["value"], ordered_json::parse(R"([{"n":60000000}])"));
}

}  // namespace
}  // namespace wendrilo::doors_test
