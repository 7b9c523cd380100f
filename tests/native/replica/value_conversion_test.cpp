// How parameters become SQL values and SQL values become JSON, through the commands.
#include "replica_fixture.h"

namespace wendrilo::replica {
namespace {

using common::ordered_json;

// Every test starts with shop.sqlite3 open and an empty table v whose single column has no
// declared type, so typeof shows exactly how each value was bound.
class Conversion : public ReplicaCommands {
 protected:
  void SetUp() override {
    ReplicaCommands::SetUp();
    ok("wendrilo_db_open", {{"filename", "shop.sqlite3"}});
    exec("CREATE TABLE v (x)");
  }
};

// The JSON 9223372036854775808 is one past the largest 64-bit integer, so it binds as a real.
// Booleans bind as 1 and 0. A real stays real even when whole, so 2.0 reads back as 2.0. An array
// of bytes binds as a blob, and an empty array as an empty blob.
TEST_F(Conversion, ParametersBindAsTheirSqlTypes) {
  const struct {
    const char* param;  // JSON text, as the page sends it
    const char* type;
    const char* back;  // JSON text of the value read back
  } cases[] = {
      {"9223372036854775807", "integer", "9223372036854775807"},
      {"-9223372036854775808", "integer", "-9223372036854775808"},
      {"9223372036854775808", "real", "9.223372036854776e+18"},
      {"0", "integer", "0"},
      {"true", "integer", "1"},
      {"false", "integer", "0"},
      {"1.5", "real", "1.5"},
      {"2.0", "real", "2.0"},
      {"1e2", "real", "100.0"},
      {"null", "null", "null"},
      {R"("")", "text", R"("")"},
      {R"("\u0628\u0627\u0628 \"x\"")", "text", R"("\u0628\u0627\u0628 \"x\"")"},
      {"[0,1,255]", "blob", "[0,1,255]"},
      {"[]", "blob", "[]"},
  };
  for (const auto& c : cases) {
    // The table is emptied first, so each select sees only the one row inserted for this case.
    exec("DELETE FROM v");
    run("INSERT INTO v VALUES (?)", ordered_json::array({ordered_json::parse(c.param)}));
    auto rows = select("SELECT typeof(x) AS type, x FROM v");
    ASSERT_EQ(rows.size(), 1u) << c.param;
    EXPECT_EQ(rows[0]["type"], c.type) << c.param;
    EXPECT_EQ(rows[0]["x"], ordered_json::parse(c.back)) << c.param;
  }
}

// The refusal names the zero-based position of the first value that cannot be bound. Arrays are
// accepted only when every element is an integer from 0 to 255, so 1.0, "1", -1, 300 and nested
// arrays are all refused.
TEST_F(Conversion, UnbindableParametersNameTheirIndex) {
  const std::string arrays = "arrays are only accepted as byte arrays (0-255)";
  const std::string objects = "objects cannot be bound \xE2\x80\x94 serialise to TEXT first";
  const struct {
    const char* params;
    std::string message;
  } cases[] = {
      {R"([{"a":1}])", "unsupported bind parameter at index 0: " + objects},
      {R"([null, {}])", "unsupported bind parameter at index 1: " + objects},
      {R"([[300]])", "unsupported bind parameter at index 0: " + arrays},
      {R"([1, [-1]])", "unsupported bind parameter at index 1: " + arrays},
      {R"([[1.0]])", "unsupported bind parameter at index 0: " + arrays},
      {R"([["1"]])", "unsupported bind parameter at index 0: " + arrays},
      {R"([[[1]]])", "unsupported bind parameter at index 0: " + arrays},
  };
  for (const auto& c : cases) {
    // Both parameter-taking commands must refuse in the same words before anything runs.
    for (const char* command : {"wendrilo_db_run", "wendrilo_db_select"}) {
      EXPECT_EQ(fails("UNSUPPORTED_PARAMETER", command,
                      {{"sql", "INSERT INTO v VALUES (?)"}, {"params", ordered_json::parse(c.params)}}),
                c.message)
          << command << " " << c.params;
    }
  }
  // The count stays 0, which shows that no refused run inserted a row.
  EXPECT_EQ(select("SELECT count(*) AS n FROM v"), ordered_json::parse(R"([{"n":0}])"));
}

// Keys come out sorted by byte, and a repeated column name keeps its last value. Infinite reals
// become null. Text that is not valid UTF-8 comes out with each bad sequence replaced. Control
// bytes below 0x20 are escaped, while DEL is written as is. Text with no statement at all answers
// an empty array.
TEST_F(Conversion, RowsAreObjectsWithKeysInByteOrder) {
  const struct {
    const char* sql;
    const char* answer;  // the compact text the page receives
  } cases[] = {
      {"SELECT 2 AS b, 1 AS a", R"([{"a":1,"b":2}])"},
      {"SELECT 1 AS a, 2 AS a", R"([{"a":2}])"},
      {"SELECT 1 AS \"\xC3\xA9\", 2 AS a, 3 AS _, 4 AS B", "[{\"B\":4,\"_\":3,\"a\":2,\"\xC3\xA9\":1}]"},
      {"SELECT 1e999 AS pos, -1e999 AS neg, 0.1 AS tenth, 1.0 / 3 AS third",
       R"([{"neg":null,"pos":null,"tenth":0.1,"third":0.3333333333333333}])"},
      {"SELECT x'00ff' AS b, x'' AS e, NULL AS n", R"([{"b":[0,255],"e":[],"n":null}])"},
      {"SELECT CAST(x'41ff42' AS TEXT) AS t",
       "[{\"t\":\"A\xEF\xBF\xBD"
       "B\"}]"},
      {"SELECT 1 AS a WHERE 0", "[]"},
      {"-- no statement at all", "[]"},
      {"SELECT 1e300 AS big, -0.0 AS z, 2.5e-8 AS small, 1.0 AS one, -9223372036854775808 AS least",
       R"([{"big":1e+300,"least":-9223372036854775808,"one":1.0,"small":2.5e-08,"z":-0.0}])"},
      {"SELECT 'say \"hi\"' || char(10, 9, 1) || '\\' AS \"a\"\"b\", '' AS e",
       R"([{"a\"b":"say \"hi\"\n\t\u0001\\","e":""}])"},
      {"SELECT CAST(x'c3' AS TEXT) AS \"\xff\"", "[{\"\xEF\xBF\xBD\":\"\xEF\xBF\xBD\"}]"},
      // Either side of plain ASCII: a control byte, the last printable byte,
      // DEL and two-byte UTF-8.
      {"SELECT char(31) || ' ~' AS c, char(127) AS d, 'caf' || char(233) AS u",
       "[{\"c\":\"\\u001f ~\",\"d\":\"\x7f\",\"u\":\"caf\xC3\xA9\"}]"},
  };
  // The rows are written straight to text: the text is what the page receives,
  // and it reads back as the value the page sees.
  for (const auto& c : cases) {
    auto settled = call("wendrilo_db_select", {{"sql", c.sql}, {"params", ordered_json::array()}});
    ASSERT_TRUE(settled.ok) << c.sql << " -> " << settled.value.dump();
    // settled.text is the exact text the page receives, so number formats such as 1e+300, 2.5e-08
    // and -0.0 are part of what is checked.
    EXPECT_EQ(settled.text, c.answer) << c.sql;
    // Writing the parsed value again must give the same text, so the page reads back the value
    // that was sent.
    EXPECT_EQ(common::dump_json(settled.value), c.answer) << c.sql;
  }
  exec("INSERT INTO v VALUES (1), (2), (3)");
  // With the parameter 2, only rows 3 and 2 qualify, and they come out in descending order.
  EXPECT_EQ(call("wendrilo_db_select", {{"sql", "SELECT x FROM v WHERE x >= ? ORDER BY x DESC"}, {"params", {2}}}).text,
            R"([{"x":3},{"x":2}])");
  // Rows mixing values the library writes (reals, text to escape) with the rest.
  EXPECT_EQ(call("wendrilo_db_select",
                 {{"sql", "SELECT x / 2.0 AS h, 'q\"' || x AS q, x AS x, 'p' AS p FROM v ORDER BY x"},
                  {"params", ordered_json::array()}})
                .text,
            R"([{"h":0.5,"p":"p","q":"q\"1","x":1},{"h":1.0,"p":"p","q":"q\"2","x":2},)"
            R"({"h":1.5,"p":"p","q":"q\"3","x":3}])");
}

}  // namespace
}  // namespace wendrilo::replica
