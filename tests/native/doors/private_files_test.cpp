// The program's data is readable by its user only: what it makes, and what an
// older version made before (tightened when it starts).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "doors_driver.h"

namespace wendrilo::doors_test {
namespace {

// A path and the permission bits it must have.
struct Mode {
  fs::path path;
  mode_t expected;
};

// lstat reads a link's own mode rather than its target's. The mask drops the file type, so a
// regular file at 0100600 gives 0600, and a failed lstat gives 0, which no expectation matches.
mode_t mode_of(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

void expect_modes(const std::vector<Mode>& modes) {
  for (const auto& [path, expected] : modes) {
    // symlink_status counts a link as existing even when its target does not.
    EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    EXPECT_EQ(mode_of(path), expected) << path << std::oct << ": 0" << mode_of(path) << " instead of 0" << expected;
  }
}

// What an older version left in the data directory, readable by everyone.
constexpr const char* kOlderFiles[] = {
    "shop.sqlite3",          "shop.sqlite3-wal",
    "shop.sqlite3-shm",      "lan-hub.sqlite3",
    "lan-hub.sqlite3-wal",   "lan-hub.sqlite3-shm",
    "lan-hub-pairings.json", "lan-hub-settings.json",
    "lan-client.json",       "wendrilo-device-pepper.sealed",
};

// The stream creates the file under the umask, so chmod afterwards sets the exact mode; 0664 would
// otherwise come out 0644.
void make_file(const fs::path& path, mode_t mode) {
  std::ofstream(path) << "{}";
  ::chmod(path.c_str(), mode);
}

// A 022 umask leaves group and other read bits on new files unless the program removes them.
// TearDown puts the caller's mask back.
class PrivateFiles : public ::testing::Test {
 protected:
  // Files are made as the usual session would make them.
  void SetUp() override { old_mask_ = ::umask(022); }
  void TearDown() override { ::umask(old_mask_); }

  ScratchHome home_;
  mode_t old_mask_ = 0;
};

TEST_F(PrivateFiles, WhatTheProgramMakesOnlyItsUserReads) {
  // Looked at while the harness runs: the database's log and index go with
  // its last connection.
  LiveDoors doors(home_.path());
  const std::pair<const char*, std::string> calls[] = {
      {"open", request("open", "wendrilo_db_open", {{"filename", "shop.sqlite3"}})},
      {"table",
       request("table", "wendrilo_db_exec", {{"sql", "CREATE TABLE sales (id INTEGER PRIMARY KEY, total INTEGER)"}})},
      {"sale", request("sale", "wendrilo_db_run", statement("INSERT INTO sales (total) VALUES (100)"))},
      {"pepper", request("pepper", "wendrilo_device_pepper_mac",
                         {{"keyId", "offline-pepper"}, {"digest", std::vector<int>(32, 7)}})},
      {"settings", request("settings", "wendrilo_lan_hub_configure", {{"enabled", false}})},
  };
  for (const auto& [id, line] : calls) {
    const auto answer = doors.call(id, line);
    ASSERT_TRUE(answer.is_object()) << id << " did not answer";
    EXPECT_TRUE(answer["ok"].get<bool>()) << id << ": " << answer.dump();
  }
  const fs::path data = data_dir(home_.path());
  // Directories are expected at 0700 and files at 0600, in both the data and state trees.
  expect_modes({
      {data, 0700},
      {data / "shop.sqlite3", 0600},
      {data / "shop.sqlite3-wal", 0600},
      {data / "shop.sqlite3-shm", 0600},
      {data / "wendrilo-device-pepper.sealed", 0600},
      {data / "lan-hub-settings.json", 0600},
      {home_.path() / "state" / "wendrilo", 0700},
      {home_.path() / "state" / "wendrilo" / "master.key", 0600},
  });
}

TEST_F(PrivateFiles, FilesAnOlderVersionMadeAreTightenedAtStart) {
  const fs::path data = data_dir(home_.path());
  const fs::path state = home_.path() / "state" / "wendrilo";
  fs::create_directories(data / "kept" / "deeper");
  fs::create_directories(state);
  // Every directory starts open to group and others.
  for (const auto& dir : {data, data / "kept", data / "kept" / "deeper", state}) ::chmod(dir.c_str(), 0755);
  for (const char* name : kOlderFiles) {
    make_file(data / name, 0644);
  }
  make_file(data / "kept" / "deeper" / "old.json", 0664);
  // The expected modes show only group and other bits removed: 0755 becomes 0700 and 0444 becomes
  // 0400, keeping the user's own bits.
  make_file(data / "run-me", 0755);
  make_file(data / "read-only.json", 0444);
  make_file(state / "master.key", 0644);
  // Hostile entries: links out of the tree are neither followed nor changed,
  // a pipe is not opened, a deep tree is walked without end.
  make_file(home_.path() / "outside.json", 0644);
  fs::create_directories(home_.path() / "outside-dir");
  ::chmod((home_.path() / "outside-dir").c_str(), 0755);
  // Links out of the tree; the targets must keep 0644 and 0755.
  fs::create_symlink(home_.path() / "outside.json", data / "linked.json");
  fs::create_symlink(home_.path() / "outside-dir", data / "linked-dir");
  // A pipe keeps its mode, since opening one for reading blocks until a writer appears.
  ASSERT_EQ(::mkfifo((data / "pipe").c_str(), 0644), 0);
  fs::path deep = data / "deep";
  // Forty nested levels below "deep"; only the top is checked, at 0700.
  for (int i = 0; i < 40; ++i) deep /= "d";
  fs::create_directories(deep);

  // Any call will do: the tightening happens when the harness starts.
  const auto run = run_doors(home_.path(), {request("id", "wendrilo_hardware_id", ordered_json::object())});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.answers.contains("id"));
  std::vector<Mode> modes = {
      {data, 0700},
      {data / "kept", 0700},
      {data / "kept" / "deeper", 0700},
      {data / "kept" / "deeper" / "old.json", 0600},
      {data / "run-me", 0700},
      {data / "read-only.json", 0400},
      {data / "deep", 0700},
      {state, 0700},
      {state / "master.key", 0600},
      {home_.path() / "outside.json", 0644},
      {home_.path() / "outside-dir", 0755},
      {data / "pipe", 0644},
  };
  for (const char* name : kOlderFiles) {
    modes.push_back({data / name, 0600});
  }
  expect_modes(modes);
}

}  // namespace
}  // namespace wendrilo::doors_test
