// Opening, closing and erasing shop databases through the commands.
#include <fstream>

#include "replica/database_path.h"
#include "replica/replica_state.h"
#include "replica_fixture.h"

namespace wendrilo::replica {
namespace {

namespace fs = std::filesystem;
using common::ordered_json;

// The temporary stream is flushed and closed at the end of this statement, so the file holds
// exactly these bytes before the next line runs; any existing file is cut to them first.
void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every accepted name opens and answers its full path inside the data directory; every refused
// name fails on both open and destroy with the same code and text.
TEST_F(ReplicaCommands, NameRuleAcceptsTheFrontEndsNamesAndRefusesTheRest) {
  // The 128-character name passes where 129 fails below, and near-misses of reserved names such as
  // lan-client.jsonx and shop-wal.sqlite3 are accepted.
  for (std::string name : {std::string("a"), std::string("wendrilo-01HZX4-shop_2.sqlite3"), std::string(128, 'n'),
                           std::string("lan-client.jsonx"), std::string("shop-wal.sqlite3")}) {
    EXPECT_EQ(ok("wendrilo_db_open", {{"filename", name}}), (data_dir() / name).string());
  }
  for (std::string name : {std::string(129, 'n'), std::string(""), std::string(".hidden"), std::string(".."),
                           std::string("a/b"), std::string("a\\b"), std::string("c:x"), std::string("a b"),
                           std::string("caf\xC3\xA9"), std::string("file:a?mode=memory"),
                           // Journal files of a database, and the program's own files with their
                           // temporary siblings and kept copies, in any letter case.
                           std::string("shop.sqlite3-wal"), std::string("shop.sqlite3-SHM"),
                           std::string("a-journal"), std::string("wendrilo-device-pepper.sealed"),
                           std::string("wendrilo-device-pepper.sealed.new"), std::string("lan-client.json"),
                           std::string("LAN-Client.json"), std::string("lan-client.json.tmp"),
                           std::string("lan-client.json.bad"), std::string("lan-hub-pairings.json.bad"),
                           std::string("lan-hub-key.pem.tmp"), std::string("lan-hub.sqlite3"),
                           std::string("lan-hub.sqlite3-wal")}) {
    // Destroy applies the same name rule as open, so a reserved or journal file can never be
    // erased through it.
    for (const char* command : {"wendrilo_db_open", "wendrilo_db_destroy"}) {
      EXPECT_EQ(fails("DATABASE_NAME_INVALID", command, {{"filename", name}}),
                "database file name \"" + name + "\" is not allowed");
    }
  }
  // The last good open is still in place after every refusal.
  exec("CREATE TABLE still_open (a)");
  // The refused name with a space left no file behind; the exec above ran on the connection from
  // shop-wal.sqlite3, the last accepted open.
  EXPECT_FALSE(fs::exists(data_dir() / "a b"));
}

TEST_F(ReplicaCommands, OpenConfiguresTheConnection) {
  ok("wendrilo_db_open", {{"filename", "shop.sqlite3"}});
  // Open leaves foreign keys off, switches to WAL, sets synchronous to 2 and gives a busy timeout
  // of 5000 ms.
  EXPECT_EQ(select("SELECT * FROM pragma_journal_mode(), pragma_foreign_keys(), pragma_synchronous(), "
                   "pragma_busy_timeout()"),
            ordered_json::parse(R"([{"foreign_keys":0,"journal_mode":"wal","synchronous":2,"timeout":5000}])"));
  // ATTACH is stopped by SQLite's attached-database limit of zero, while load_extension is stopped
  // earlier by the statement gate of the select command.
  const std::pair<const char*, const char*> refused[] = {
      {"ATTACH DATABASE ':memory:' AS other", "too many attached databases - max 0"},
      {"SELECT load_extension('libm')",
       "statement not allowed on wendrilo_db_select: the function \"LOAD_EXTENSION\" is not one this door accepts"},
  };
  for (const auto& [sql, message] : refused) {
    EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_select", {{"sql", sql}, {"params", ordered_json::array()}}),
              std::string("local database error: ") + message);
  }
  // with_slot hands out the connection slot under the state's lock; passing -1 to sqlite3_limit
  // reads the limit without changing it.
  shell().handle().state<ReplicaState>()->with_slot([](std::optional<Connection>& slot) {
    ASSERT_TRUE(slot);
    EXPECT_EQ(sqlite3_limit(slot->handle(), SQLITE_LIMIT_ATTACHED, -1), 0);
  });
}

TEST_F(ReplicaCommands, ReopeningTheOpenFileKeepsTheConnection) {
  ok("wendrilo_db_open", {{"filename", "shop.sqlite3"}});
  exec("BEGIN IMMEDIATE");
  EXPECT_EQ(ok("wendrilo_db_open", {{"filename", "shop.sqlite3"}}), (data_dir() / "shop.sqlite3").string());
  // A new connection would have lost the transaction.
  exec("COMMIT");
}

TEST_F(ReplicaCommands, OpeningAnotherFileClosesTheFirstAndAFailedOpenLeavesNoneOpen) {
  ok("wendrilo_db_open", {{"filename", "first.sqlite3"}});
  exec("CREATE TABLE first_only (a)");
  ok("wendrilo_db_open", {{"filename", "second.sqlite3"}});
  // The table created in first.sqlite3 is not visible once second.sqlite3 replaces it.
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_select",
                  {{"sql", "SELECT * FROM first_only"}, {"params", ordered_json::array()}}),
            "local database error: no such table: first_only");

  // 4096 bytes of 'x' carry no SQLite header, so the open fails, and the earlier connection is not
  // kept either.
  write_file(data_dir() / "junk.sqlite3", std::string(4096, 'x'));
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_open", {{"filename", "junk.sqlite3"}}),
            "local database error: file is not a database");
  for (const auto& [command, args] :
       {std::pair{"wendrilo_db_exec", ordered_json{{"sql", "CREATE TABLE t (a)"}}},
        std::pair{"wendrilo_db_run",
                  ordered_json{{"sql", "INSERT INTO t VALUES (1)"}, {"params", ordered_json::array()}}},
        std::pair{"wendrilo_db_select", ordered_json{{"sql", "SELECT 1"}, {"params", ordered_json::array()}}}}) {
    EXPECT_EQ(fails("DATABASE_NOT_OPEN", command, args),
              "the local database is not open \xE2\x80\x94 call wendrilo_db_open first");
  }
  // Closing with nothing open still succeeds and answers null.
  EXPECT_EQ(ok("wendrilo_db_close"), nullptr);
}

TEST_F(ReplicaCommands, DestroyErasesTheFileWithItsJournalsAndClosesItOnlyWhenOpen) {
  // Destroying a file that was never created succeeds with null.
  EXPECT_EQ(ok("wendrilo_db_destroy", {{"filename", "never.sqlite3"}}), nullptr);

  ok("wendrilo_db_open", {{"filename", "gone.sqlite3"}});
  exec("CREATE TABLE t (a)");
  ok("wendrilo_db_open", {{"filename", "kept.sqlite3"}});
  exec("CREATE TABLE t (a)");
  // A stray rollback journal beside the file must be erased along with the WAL and shared-memory
  // files.
  write_file(data_dir() / "gone.sqlite3-journal", "left behind");
  EXPECT_EQ(ok("wendrilo_db_destroy", {{"filename", "gone.sqlite3"}}), nullptr);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    EXPECT_FALSE(fs::exists(data_dir() / ("gone.sqlite3" + std::string(suffix))));
  // The run succeeds because kept.sqlite3 is still open after gone.sqlite3 was destroyed.
  EXPECT_EQ(run("INSERT INTO t VALUES (1)"), 1);  // another file's destroy left this one open

  // The WAL file exists only while kept.sqlite3 is open in WAL mode, so destroying the open file
  // must close it first and then erase it.
  ASSERT_TRUE(fs::exists(data_dir() / "kept.sqlite3-wal"));
  EXPECT_EQ(ok("wendrilo_db_destroy", {{"filename", "kept.sqlite3"}}), nullptr);
  EXPECT_FALSE(fs::exists(data_dir() / "kept.sqlite3"));
  EXPECT_FALSE(fs::exists(data_dir() / "kept.sqlite3-wal"));
  fails("DATABASE_NOT_OPEN", "wendrilo_db_exec", {{"sql", "CREATE TABLE t (a)"}});
}

// Destroy erases the main file, then -wal, then -shm, then -journal. It stops at the first
// failure: here the -shm path fails, so the journal after it survives.
TEST_F(ReplicaCommands, DestroyStopsAtTheFirstFileItCannotErase) {
  ok("wendrilo_db_open", {{"filename", "shop.sqlite3"}});
  ok("wendrilo_db_close");
  write_file(data_dir() / "shop.sqlite3-wal", "wal");
  // A directory that still has an entry cannot be removed by a plain remove, which gives
  // "Directory not empty".
  fs::create_directories(data_dir() / "shop.sqlite3-shm" / "in-the-way");
  write_file(data_dir() / "shop.sqlite3-journal", "journal");
  EXPECT_EQ(
      fails("DATABASE_ERROR", "wendrilo_db_destroy", {{"filename", "shop.sqlite3"}}),
      "local database error: cannot erase " + (data_dir() / "shop.sqlite3").string() + "-shm: Directory not empty");
  EXPECT_FALSE(fs::exists(data_dir() / "shop.sqlite3"));
  EXPECT_FALSE(fs::exists(data_dir() / "shop.sqlite3-wal"));
  EXPECT_TRUE(fs::exists(data_dir() / "shop.sqlite3-journal"));
}

TEST_F(ReplicaCommands, MissingOrUncreatableDataDirectoryIsADatabaseError) {
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  // The data directory comes from XDG_DATA_HOME or, failing that, HOME; with neither set, open
  // fails before touching any file.
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_open", {{"filename", "a"}}),
            "local database error: no app data directory: neither XDG_DATA_HOME nor HOME is set");

  // Pointing XDG_DATA_HOME at a regular file makes creating the com.wendrilo.till subdirectory
  // fail with "Not a directory", and destroy resolves the directory just as open does.
  fs::path blocker = data_dir().parent_path() / "a-file";
  write_file(blocker, "");
  ::setenv("XDG_DATA_HOME", blocker.c_str(), 1);
  EXPECT_EQ(fails("DATABASE_ERROR", "wendrilo_db_destroy", {{"filename", "a"}}),
            "local database error: cannot create " + (blocker / "com.wendrilo.till").string() + ": Not a directory");
}

// Doubled slashes and dot segments compare equal as spellings, and different names compare
// unequal. The symlinked directory is the one case that needs the file to exist on disk.
TEST(SameDatabaseFile, ComparesPathsAndFilesNotSpellings) {
  // The process id makes the directory name distinct for each test process.
  fs::path dir = fs::temp_directory_path() / ("wendrilo-same-" + std::to_string(::getpid()));
  fs::create_directories(dir / "real");
  write_file(dir / "real" / "a.sqlite3", "");
  // A link left under this name would make create_directory_symlink throw; fs::remove does nothing
  // when the path is absent.
  fs::remove(dir / "link");
  fs::create_directory_symlink(dir / "real", dir / "link");
  const struct {
    fs::path a, b;
    bool same;
  } cases[] = {
      {"/data/till/a.sqlite3", "/data//till/a.sqlite3", true},
      {"/data/till/./a.sqlite3", "/data/till/a.sqlite3", true},
      {"/data/till/a.sqlite3", "/data/till/b.sqlite3", false},
      {dir / "link" / "a.sqlite3", dir / "real" / "a.sqlite3", true},
  };
  // Both paths are streamed into the failure message, so a failing case names itself.
  for (const auto& c : cases) EXPECT_EQ(same_database_file(c.a, c.b), c.same) << c.a << " " << c.b;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wendrilo::replica
