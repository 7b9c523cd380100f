/*
 * Tests json_tmp_path, which names a temporary file beside a target, and write_json_atomic, which
 * writes the bytes to that temporary and then renames it over the target. Each fixture test runs
 * in its own folder under the system temp directory. The folder is named from the process id and
 * the test name, and it is removed before and after the test.
 */
#include "common/atomic_file.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "../support/read_file.h"

namespace fs = std::filesystem;
using wendrilo::testing::read_file;
using wendrilo::common::json_tmp_path;
using wendrilo::common::write_json_atomic;

namespace {

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wendrilo-atomic-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first removes anything left by an earlier run that had the same process id and test
    // name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

}  // namespace

TEST(JsonTmpPath, ReplacesOrAppendsTheExtension) {
  // The rule shown by these cases: the last extension of the file name is replaced by .json.tmp,
  // and a name with none, or only a leading dot, gets .json.tmp appended. Dots in directory names
  // do not count, so /d/a.b.c becomes /d/a.b.json.tmp.
  const std::pair<const char*, const char*> cases[] = {
      {"/d/lan-client.json", "/d/lan-client.json.tmp"},
      {"/d/lan-hub-settings.json", "/d/lan-hub-settings.json.tmp"},
      {"/d/a", "/d/a.json.tmp"},
      {"/d/.hidden", "/d/.hidden.json.tmp"},
      {"/d/a.b.c", "/d/a.b.json.tmp"},
      {"/d.x/a", "/d.x/a.json.tmp"},
      {"rel.json", "rel.json.tmp"},
  };
  for (const auto& [target, expected] : cases) {
    EXPECT_EQ(json_tmp_path(target).string(), expected) << target;
  }
}

TEST_F(AtomicFile, WritesExactBytesAndLeavesNoTemporary) {
  fs::path target = dir_ / "lan-client.json";
  // Ten bytes including an embedded NUL and 0xFF; the length argument keeps the string from
  // stopping at the NUL, so the write is checked byte for byte.
  std::string bytes = std::string("{\"a\":1}\n\0\xff", 10);
  ASSERT_TRUE(write_json_atomic(target, bytes));
  EXPECT_EQ(read_file(target), bytes);
  EXPECT_FALSE(fs::exists(json_tmp_path(target)));

  ASSERT_TRUE(write_json_atomic(target, "{}"));
  EXPECT_EQ(read_file(target), "{}");
}

TEST_F(AtomicFile, OverwritesAStaleTemporary) {
  fs::path target = dir_ / "lan-client.json";
  // The stale temporary is longer than the new content, so a write that did not truncate would
  // leave its tail in the target.
  std::ofstream(json_tmp_path(target)) << "stale content that is longer than the new one";
  ASSERT_TRUE(write_json_atomic(target, "[1]"));
  EXPECT_EQ(read_file(target), "[1]");
  EXPECT_FALSE(fs::exists(json_tmp_path(target)));
}

TEST_F(AtomicFile, FailedRenameKeepsTheOldTargetAndTheNewTemporary) {
  fs::path target = dir_ / "lan-hub-settings.json";
  fs::create_directories(target / "child");  // a non-empty directory cannot be renamed over
  auto result = write_json_atomic(target, "new");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("rename"), std::string::npos) << result.error();
  EXPECT_TRUE(fs::is_directory(target / "child"));
  EXPECT_EQ(read_file(json_tmp_path(target)), "new");
}

TEST_F(AtomicFile, MissingDirectoryFailsWithoutCreatingIt) {
  fs::path target = dir_ / "absent" / "lan-client.json";
  auto result = write_json_atomic(target, "{}");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("No such file or directory"), std::string::npos) << result.error();
  EXPECT_FALSE(fs::exists(dir_ / "absent"));
}
