// The statement gate on the shapes the front end sends and the ones it must not.
#include "replica/gate.h"

#include <gtest/gtest.h>

#include "app/module_errors.h"
#include "replica/keywords.h"

namespace wendrilo::replica {
namespace {

// The three entry points a case can go through: the write doors Exec and Run, and the read door
// Select.
enum class Door { Exec, Run, Select };

// Exec and Run each pass their own door name and list of accepted shapes to admit_statement.
// Select uses admit_read, which takes only the text. The final return after the switch is reached
// only for a value outside the three enumerators.
std::expected<void, ReplicaError> admit(Door door, std::string_view sql) {
  switch (door) {
    case Door::Exec:
      return admit_statement(EXEC_DOOR, EXEC_SHAPES, sql);
    case Door::Run:
      return admit_statement(RUN_DOOR, RUN_SHAPES, sql);
    case Door::Select:
      return admit_read(sql);
  }
  return {};
}

// The exact refusal for leading words that are not an accepted shape. The words are upper-cased as
// the gate reports them, so "DELETE t" is expected as "DELETE T", and a WITH clause is reported
// only up to "WITH X AS".
std::string shape_text(std::string_view door, std::string_view words) {
  return "local database error: statement not allowed on " + std::string(door) + ": \"" + std::string(words) +
         "\" is not a shape this door accepts";
}

// The refusal when nothing counts as a statement. The table shows that a quoted leading word, a
// leading vertical tab and, on a write door, a leading semicolon all end here too.
std::string empty_text(std::string_view door) {
  return "local database error: statement not allowed on " + std::string(door) + ": the statement is empty";
}

// The cases that expect this build their strings with an explicit length, so the NUL and the text
// after it stay in the std::string the gate sees.
std::string nul_text(std::string_view door) {
  return "local database error: statement not allowed on " + std::string(door) + ": it holds a NUL character";
}

std::string pragma_text(std::string_view name) {
  return "local database error: statement not allowed on wendrilo_db_select: PRAGMA \"" + std::string(name) +
         "\" is not one this door accepts.          query_only stops a write to the DATABASE and not a write to a "
         "CONNECTION FLAG,          and a flag set here outlives the read window (WD-SEC-028).";
}

// Refusals are compared byte for byte, so any change to the wording, to the casing of the reported
// words or to how many words are reported fails here.
TEST(StatementGate, AdmitsTheFrontEndsShapesAndRefusesTheRestByteForByte) {
  // An empty refusal marks a case that must be admitted. None of the text builders above can
  // return an empty string, so the two kinds never collide.
  const std::string admitted;
  const struct {
    Door door;
    std::string sql;
    std::string refusal;  // empty: admitted
  } cases[] = {
      {Door::Exec, "begin immediate", admitted},
      {Door::Exec, "END", shape_text(EXEC_DOOR, "END")},
      {Door::Exec, "CREATE TABLE IF NOT EXISTS \"t\" (a)", admitted},
      {Door::Exec, "CREATE TEMP TABLE t (a)", shape_text(EXEC_DOOR, "CREATE TEMP TABLE")},
      {Door::Exec, "create unique index i on t(a)", admitted},
      {Door::Exec, "DROP INDEX IF EXISTS \"i\"", admitted},
      {Door::Exec, "INSERT OR REPLACE INTO t VALUES (1)", shape_text(EXEC_DOOR, "INSERT OR REPLACE")},
      {Door::Exec, "DELETE FROM t", admitted},
      {Door::Exec, "DELETE t", shape_text(EXEC_DOOR, "DELETE T")},
      {Door::Exec, "CREATE", shape_text(EXEC_DOOR, "CREATE")},
      {Door::Run, "INSERT OR REPLACE INTO t VALUES (?)", admitted},
      {Door::Run, "SELECT 1", shape_text(RUN_DOOR, "SELECT 1")},
      {Door::Run, "WITH x AS (SELECT 1) UPDATE t SET a = 1", shape_text(RUN_DOOR, "WITH X AS")},
      {Door::Run, "-- set the price\nUPDATE t SET a = ?", admitted},
      {Door::Run, "/* a */ /*/ still a comment */DELETE FROM t", admitted},
      {Door::Run, "PRAGMA writable_schema = 1", shape_text(RUN_DOOR, "PRAGMA WRITABLE_SCHEMA")},
      {Door::Exec, "  -- only a comment\n /* and another */ ", empty_text(EXEC_DOOR)},
      {Door::Run, "", empty_text(RUN_DOOR)},
      {Door::Run, "\"INSERT\" INTO t", empty_text(RUN_DOOR)},
      {Door::Exec, "\"BEGIN\"", empty_text(EXEC_DOOR)},
      {Door::Run, "\vINSERT INTO t VALUES (1)", empty_text(RUN_DOOR)},
      {Door::Select, "PRAGMA table_info(\"items\")", admitted},
      {Door::Select, "pragma quick_check", admitted},
      {Door::Select, "PRAGMA integrity_check", admitted},
      {Door::Select, "PRAGMA page_count", admitted},
      {Door::Select, "PRAGMA main.page_count", pragma_text("MAIN")},
      {Door::Select, "PRAGMA", pragma_text("")},
      {Door::Select, "PRAGMA query_only = 0", pragma_text("QUERY_ONLY")},
      {Door::Select, "SELECT * FROM t", admitted},
      {Door::Select, "DELETE FROM t", admitted},
      {Door::Select, "", admitted},
      {Door::Select, "EXPLAIN PRAGMA foreign_keys=ON", pragma_text("FOREIGN_KEYS")},
      {Door::Select, "explain query plan pragma ignore_check_constraints=1", pragma_text("IGNORE_CHECK_CONSTRAINTS")},
      {Door::Select, "EXPLAIN /* x */ PRAGMA synchronous=0", pragma_text("SYNCHRONOUS")},
      {Door::Select, "EXPLAIN PRAGMA", pragma_text("")},
      {Door::Select, "EXPLAIN QUERY PLAN PRAGMA table_info(t)", admitted},
      {Door::Select, "EXPLAIN QUERY PLAN SELECT * FROM t", admitted},
      {Door::Select, "EXPLAIN QUERY", admitted},
      {Door::Select, "BEGIN", shape_text(SELECT_DOOR, "BEGIN")},
      {Door::Select, "begin immediate", shape_text(SELECT_DOOR, "BEGIN")},
      {Door::Select, "ROLLBACK", shape_text(SELECT_DOOR, "ROLLBACK")},
      {Door::Select, "SAVEPOINT a", shape_text(SELECT_DOOR, "SAVEPOINT")},
      {Door::Select, "RELEASE a", shape_text(SELECT_DOOR, "RELEASE")},
      {Door::Select, "COMMIT", shape_text(SELECT_DOOR, "COMMIT")},
      {Door::Select, "END TRANSACTION", shape_text(SELECT_DOOR, "END")},
      {Door::Select, "; /* x */ ;PRAGMA synchronous=0", pragma_text("SYNCHRONOUS")},
      {Door::Select, ";BEGIN", shape_text(SELECT_DOOR, "BEGIN")},
      {Door::Select, "\t\v;BEGIN;", shape_text(SELECT_DOOR, "BEGIN")},
      {Door::Select, "EXPLAIN \vPRAGMA foreign_keys=ON", pragma_text("FOREIGN_KEYS")},
      {Door::Select, ";SELECT 1", admitted},
      {Door::Exec, ";BEGIN", empty_text(EXEC_DOOR)},
      {Door::Select, "EXPLAIN QUERY PLAN BEGIN", shape_text(SELECT_DOOR, "EXPLAIN QUERY PLAN BEGIN")},
      {Door::Select, std::string("SELECT 1\0; DROP TABLE t", 24), nul_text(SELECT_DOOR)},
      {Door::Exec, std::string("BEGIN\0; DROP TABLE t", 21), nul_text(EXEC_DOOR)},
      {Door::Run, std::string("DELETE FROM t\0", 14), nul_text(RUN_DOOR)},
  };
  for (const auto& c : cases) {
    auto result = admit(c.door, c.sql);
    if (c.refusal.empty()) {
      // Streamed operands are evaluated only when the expectation fails, so error() is read only
      // when a refusal came back.
      EXPECT_TRUE(result.has_value()) << c.sql << ": " << app::command_error_text(app::command_error(result.error()));
    } else {
      // ASSERT stops the test on a wrongly admitted text, so the error() calls below never run on
      // a value.
      ASSERT_FALSE(result.has_value()) << c.sql;
      // Every gate refusal must surface with the DATABASE_ERROR code once it is converted by
      // command_error.
      EXPECT_EQ(app::command_error_code(app::command_error(result.error())), "DATABASE_ERROR");
      EXPECT_EQ(app::command_error_text(app::command_error(result.error())), c.refusal) << c.sql;
    }
  }
}

// A text one door admits keeps its verdict on the others, however often and
// in whatever order the doors see it.
TEST(StatementGate, EachDoorKeepsItsOwnVerdictOnARepeatedText) {
  // Each case gives the expected verdict per door, in Exec, Run, Select order.
  const struct {
    std::string sql;
    bool exec, run, select;
  } cases[] = {
      {"INSERT OR REPLACE INTO t VALUES (?)", false, true, true},
      {"BEGIN IMMEDIATE", true, false, false},
      {"DELETE FROM t WHERE a = ?", true, true, true},
      {"PRAGMA table_info(t)", false, false, true},
  };
  // Three passes over all cases, each starting the round at a different door. A verdict that
  // depended on which door saw the text first, or on anything kept between calls, would show as a
  // mismatch.
  for (int pass = 0; pass < 3; ++pass) {
    for (const auto& c : cases) {
      const std::pair<Door, bool> verdicts[] = {{Door::Exec, c.exec}, {Door::Run, c.run}, {Door::Select, c.select}};
      for (std::size_t i = 0; i < std::size(verdicts); ++i) {
        // Each pass starts at another door.
        const auto& [door, admitted] = verdicts[(i + static_cast<std::size_t>(pass)) % std::size(verdicts)];
        // The door is printed as its enumerator number: 0 is Exec, 1 is Run, 2 is Select.
        EXPECT_EQ(admit(door, c.sql).has_value(), admitted) << c.sql << " on door " << static_cast<int>(door);
      }
    }
  }
}

TEST(HoldsStatement, OnlyBlanksCommentsAndSemicolonsHoldNone) {
  const std::pair<const char*, bool> cases[] = {
      {"", false},
      {" ; ;\t-- a comment\n/* another */;", false},
      {"/* unclosed ; PRAGMA x", false},
      {"-- to the end; PRAGMA x", false},
      {"; PRAGMA foreign_keys=ON", true},
      {"--\nx", true},
      {"\v", true},
      {"/*/ PRAGMA x */", false},
  };
  // Each case text is printed on failure, since the cases differ only in their text.
  for (const auto& [sql, holds] : cases) EXPECT_EQ(holds_statement(sql), holds) << sql;
}

// leading_keywords returns at most limit words, upper-cased, with blanks and comments between them
// skipped. It stops at the first character that is not a letter, digit or underscore, such as a
// dot, a minus, a semicolon or a byte above 0x7F. A limit of 0 gives no words. The last cases fix
// how a vertical tab is treated at each position.
TEST(LeadingKeywords, SkipsBlanksAndCommentsAndStopsAtTheFirstNonWord) {
  using Words = std::vector<std::string>;
  const struct {
    const char* sql;
    std::size_t limit;
    Words words;
  } cases[] = {
      {"insert into t values (1)", 3, {"INSERT", "INTO", "T"}},
      {"insert into t", 2, {"INSERT", "INTO"}},
      {"select 1", 0, {}},
      {"\t\r\n\fdrop_2 x9", 3, {"DROP_2", "X9"}},
      {"a--x\nb/*y*/c", 3, {"A", "B", "C"}},
      {"--to the end", 3, {}},
      {"/* unclosed insert", 3, {}},
      {"/*/ insert */ update", 3, {"UPDATE"}},
      {"/**/update", 3, {"UPDATE"}},
      {"update -", 3, {"UPDATE"}},
      {"update /", 3, {"UPDATE"}},
      {"update - x", 3, {"UPDATE"}},
      {"update.x", 3, {"UPDATE"}},
      {"pragma main.x", 2, {"PRAGMA", "MAIN"}},
      {"update\xC3\xA9t", 3, {"UPDATE"}},
      {"update\v x", 3, {"UPDATE"}},
      {"\t\v;begin", 3, {}},
      {"a \vb\t\v\vc", 3, {"A", "B", "C"}},
  };
  for (const auto& c : cases) EXPECT_EQ(leading_keywords(c.sql, c.limit), c.words) << c.sql;
}

}  // namespace
}  // namespace wendrilo::replica
