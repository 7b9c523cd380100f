/*
 * Tests the file log. log_to_file sets the log path and a size limit, making the folder it needs,
 * and log_line appends timestamped lines. A full file is moved to a .1 copy, and an oversize line
 * is cut. Setting the same path again carries on in that file, and fatal writes its report to the
 * log before the process dies.
 */
#include "common/log.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/fatal.h"

#include "../support/read_file.h"

namespace fs = std::filesystem;
using wendrilo::testing::read_file;
using wendrilo::common::log_line;
using wendrilo::common::log_to_file;

namespace {

// Each test in a fresh folder of its own.
class LogFile : public ::testing::Test {
 protected:
  ~LogFile() override { fs::remove_all(dir_); }
  // mkdtemp replaces the XXXXXX in place, so the pattern is passed as a writable buffer, and its
  // result names the new folder.
  fs::path dir_ = [] {
    std::string pattern = (fs::temp_directory_path() / "wendrilo-log-XXXXXX").string();
    return fs::path(::mkdtemp(pattern.data()));
  }();
};

}  // namespace

TEST_F(LogFile, LinesFollowTheirTimeInAPrivateFileInAFolderMadeForIt) {
  const fs::path path = dir_ / "state" / "wendrilo" / "wendrilo.log";
  ASSERT_TRUE(log_to_file(path, 1 << 20));
  log_line("first");
  log_line("second");
  // Each line is a UTC timestamp to the second with a Z suffix, the [wendrilo] tag, the text and a
  // newline.
  EXPECT_TRUE(std::regex_match(read_file(path), std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ \\[wendrilo\\] first\n"
                                                           "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ \\[wendrilo\\] second\n")))
      << read_file(path);
  // Mode 0600 for the file and 0700 for the folder made for it.
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all);
}

TEST_F(LogFile, AFullFileMakesWayAndTheLogStaysBounded) {
  const fs::path path = dir_ / "wendrilo.log";
  constexpr std::uintmax_t kMost = 2000;
  ASSERT_TRUE(log_to_file(path, kMost));
  // 500 lines of about 40 bytes each far exceed 2000 bytes, so the file is moved aside many times,
  // and only the one older generation, .1, remains.
  for (int i = 0; i < 500; ++i) log_line("line " + std::to_string(i));
  // The newest lines are in the file, the ones just before in the older file, the oldest gone.
  EXPECT_NE(read_file(path).find("line 499\n"), std::string::npos);
  EXPECT_NE(read_file(fs::path(path) += ".1").find("[wendrilo] line"), std::string::npos);
  EXPECT_EQ(read_file(fs::path(path) += ".1").find("line 0\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(path) += ".2"));
  EXPECT_LE(fs::file_size(path), kMost + 200);
  EXPECT_LE(fs::file_size(fs::path(path) += ".1"), kMost + 200);
}

TEST_F(LogFile, AHugeLineIsCutAndAReopenedLogCarriesOn) {
  const fs::path path = dir_ / "wendrilo.log";
  ASSERT_TRUE(log_to_file(path, 1 << 20));
  log_line(std::string(1 << 20, 'x'));
  log_line("after");
  // Set again (the program started anew): the file grows on, counted from its size.
  ASSERT_TRUE(log_to_file(path, 1 << 20));
  log_line("again");
  const std::string text = read_file(path);
  // Under 5000 bytes in all means the line of 1 MiB was cut down to a short prefix ending in "
  // [cut]".
  EXPECT_LT(text.size(), 5000u);
  EXPECT_NE(text.find("xxx [cut]\n"), std::string::npos);
  EXPECT_NE(text.find("[wendrilo] after\n"), std::string::npos);
  EXPECT_NE(text.find("[wendrilo] again\n"), std::string::npos);
}

TEST_F(LogFile, APlaceThatCannotHoldTheLogIsRefused) {
  const fs::path file = dir_ / "a-file";
  std::ofstream(file) << "x";
  // The path, and what the refusal names.
  const std::pair<fs::path, fs::path> cases[] = {{dir_, dir_}, {file / "wendrilo.log", file}};
  for (const auto& [path, named] : cases) {
    auto set = log_to_file(path, 1 << 20);
    ASSERT_FALSE(set) << path;
    EXPECT_NE(set.error().find(named.string()), std::string::npos) << set.error();
  }
}

TEST_F(LogFile, AFatalReportIsKept) {
  const fs::path path = dir_ / "wendrilo.log";
  // EXPECT_DEATH runs the block in a child process. The parent then reads the log the child wrote,
  // which shows that fatal writes its message and the source file name before the process ends.
  EXPECT_DEATH(
      {
        (void)log_to_file(path, 1 << 20);
        wendrilo::common::fatal("the books do not balance");
      },
      "the books do not balance");
  EXPECT_NE(read_file(path).find("log_test.cpp:"), std::string::npos) << read_file(path);
  EXPECT_NE(read_file(path).find(": the books do not balance\n"), std::string::npos);
}
