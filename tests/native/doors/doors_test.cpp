// The harness itself, as the front end's tests drive it: one request per line
// in, one answer per line out. Hostile lines answer a clear error and the
// harness goes on answering.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "doors_driver.h"

namespace wendrilo::doors_test {
namespace {

TEST(Doors, HostileLinesAnswerAClearErrorAndTheNextCommandsAnswer) {
  ScratchHome home;
  std::string deep = R"({"id":"deep","cmd":"wendrilo_db_select","args":{"sql":"SELECT 1","params":)";
  deep += std::string(100000, '[') + std::string(100000, ']') + "}}";
  const std::string flags_sql =
      "SELECT f.foreign_keys, s.synchronous, b.timeout, 'a' LIKE 'A' AS ci "
      "FROM pragma_foreign_keys() f, pragma_synchronous() s, pragma_busy_timeout() b";
  const auto run = run_doors(
      home.path(), {
               request("open", "wendrilo_db_open", {{"filename", "shop.sqlite3"}}),
               request("flags-before", "wendrilo_db_select", statement(flags_sql)),
               deep,
               request("explain", "wendrilo_db_select", statement("EXPLAIN PRAGMA foreign_keys=ON")),
               request("begin", "wendrilo_db_select", statement("BEGIN")),
               request("nul", "wendrilo_db_exec", {{"sql", std::string("BEGIN\0; DROP TABLE t", 21)}}),
               request("wal", "wendrilo_db_destroy", {{"filename", "shop.sqlite3-wal"}}),
               request("blob", "wendrilo_db_select", statement("SELECT zeroblob(20000000) AS b")),
               request("flags-after", "wendrilo_db_select", statement(flags_sql)),
               request("id", "wendrilo_hardware_id", ordered_json::object()),
           });
  EXPECT_EQ(run.status, 0);
  const auto& answers = run.answers;
  const std::map<std::string, std::string> refused = {
      {"explain", "DATABASE_ERROR"}, {"begin", "DATABASE_ERROR"}, {"nul", "DATABASE_ERROR"},
      {"wal", "DATABASE_NAME_INVALID"}, {"blob", "DATABASE_ERROR"},
  };
  for (const auto& [id, code] : refused) {
    ASSERT_TRUE(answers.contains(id)) << id;
    EXPECT_FALSE(answers.at(id)["ok"].get<bool>()) << id;
    EXPECT_EQ(answers.at(id)["error"]["code"], code) << id;
  }
  ASSERT_TRUE(answers.contains("null"));
  EXPECT_EQ(answers.at("null")["error"], "bad request: invalid JSON: nested deeper than 64 levels");
  ASSERT_TRUE(answers.contains("flags-after"));
  EXPECT_EQ(answers.at("flags-after")["value"], ordered_json::parse(R"([{"ci":1,"foreign_keys":0,"synchronous":2,"timeout":5000}])"));
  EXPECT_EQ(answers.at("flags-after"), [&] {
    auto before = answers.at("flags-before");
    before["id"] = "flags-after";
    return before;
  }());
  EXPECT_TRUE(answers.contains("id"));
  EXPECT_TRUE(fs::exists(data_dir(home.path()) / "shop.sqlite3"));
}

// A page writes a string cut inside a surrogate pair as a lone escape: the call is still answered, by its
// id, with the unit read as U+FFFD, and so are the calls after it.
TEST(Doors, ALoneSurrogateIsReadAsAReplacementCharacterAndEveryCallIsAnswered) {
  ScratchHome home;
  const auto run = run_doors(
      home.path(), {
                       request("open", "wendrilo_db_open", {{"filename", "shop.sqlite3"}}),
                       R"({"id":"cut","cmd":"wendrilo_db_select","args":{"sql":"SELECT ? AS t","params":["a\ud800b"]}})",
                       request("after", "wendrilo_db_select", statement("SELECT 1 AS one")),
                   });
  EXPECT_EQ(run.status, 0);
  ASSERT_TRUE(run.answers.contains("cut"));
  EXPECT_EQ(run.answers.at("cut")["value"], ordered_json::parse(R"([{"t":"a\ufffdb"}])"));
  ASSERT_TRUE(run.answers.contains("after"));
  EXPECT_TRUE(run.answers.at("after")["ok"].get<bool>());
}

}  // namespace
}  // namespace wendrilo::doors_test
