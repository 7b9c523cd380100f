#include "replica/log_copier.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <variant>

#include "../device/scratch.h"

namespace wendrilo::replica {
namespace {

// The log's checkpoint sequence number (WAL header, bytes 12 to 15): it grows
// each time the log starts over, which it does only once everything in it has
// been copied back.
std::uint32_t log_sequence(const std::filesystem::path& log) {
  std::ifstream in(log, std::ios::binary);
  unsigned char header[16] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  return std::uint32_t{header[12]} << 24 | std::uint32_t{header[13]} << 16 | std::uint32_t{header[14]} << 8 | header[15];
}

class LogCopierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open((dir_ / "shop.sqlite3").c_str(), &writer_), SQLITE_OK);
    // The writer copies nothing itself.
    sqlite3_wal_autocheckpoint(writer_, 0);
    write("PRAGMA journal_mode=WAL; CREATE TABLE t (v TEXT);");
  }
  void TearDown() override { sqlite3_close(writer_); }
  void write(const std::string& sql) { ASSERT_EQ(sqlite3_exec(writer_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK); }

  device::testing::ScratchDir dir_;
  sqlite3* writer_ = nullptr;
};

TEST_F(LogCopierTest, CopiesALongLogOnItsOwnSoTheLogStartsOver) {
  for (int i = 0; i < LogCopier::kMarkPages; ++i) write("INSERT INTO t VALUES (printf('%.3000c', 'x'))");
  auto copier = LogCopier::start(dir_ / "shop.sqlite3");
  ASSERT_TRUE(copier.has_value());
  const auto log = dir_ / "shop.sqlite3-wal";
  const std::uint32_t before = log_sequence(log);
  // Told after each commit, as the commands' connection tells it: a write
  // starts the log over once a copy has reached the log's end.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (log_sequence(log) == before && std::chrono::steady_clock::now() < deadline) {
    (*copier)->note_log(writer_, LogCopier::kMarkPages);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    write("INSERT INTO t VALUES ('after')");
  }
  EXPECT_NE(log_sequence(log), before);
}

TEST_F(LogCopierTest, AFileThatCannotBeOpenedIsAClearError) {
  auto copier = LogCopier::start(dir_ / "missing" / "shop.sqlite3");
  ASSERT_FALSE(copier.has_value());
  const auto* error = std::get_if<errors::DatabaseError>(&copier.error());
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->text.find("cannot open the shop database for copying its log"), std::string::npos);
}

}  // namespace
}  // namespace wendrilo::replica
