/*
 * Tests the SQLite relay buffer file directly. open_relay_buffer creates or upgrades the schema,
 * and run_statement and query_events bind parameters and read rows. in_transaction groups writes,
 * and prune_relay_buffer and buffer_stats trim and summarise the file. Each test works in its own
 * scratch directory, writes through the buffer's calls and checks the outcome with the sqlite3
 * shell on the same file, so schema and rows are seen apart from the code under test; some tests
 * first build old or damaged files with that shell.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "../device/scratch.h"
#include "device/digest.h"
#include "lan/hub/buffer_stats.h"
#include "lan/hub/relay_events.h"

namespace wendrilo::lan::hub {
namespace {

using device::testing::run_tool;
using device::testing::ScratchDir;
namespace fs = std::filesystem;

// Fixture owning a scratch directory whose path() is the buffer file the tests open and inspect.
class RelayBufferFile : public ::testing::Test {
 protected:
  // The sqlite3 shell's answer to one statement, as an outside oracle.
  std::string sql(const std::string& statement) {
    // The statement is wrapped in double quotes for the shell, so quotes inside must arrive
    // escaped; the shell prints one row per line with columns joined by |.
    return run_tool(fmt::format("sqlite3 {} \"{}\"", path().string(), statement));
  }
  // Opens the buffer at path(), reporting a failure to open as a test failure with its message.
  RelayBuffer open() {
    auto buffer = open_relay_buffer(path());
    if (!buffer) ADD_FAILURE() << buffer.error();
    return std::move(*buffer);
  }
  // The database sits in a data subdirectory that the buffer must create on first open.
  fs::path path() const { return dir_ / "data" / "lan-hub.sqlite3"; }
  void insert_event(RelayBuffer& buffer, const std::string& id, const std::string& tenant) {
    // Binds the event id to ?1 and the tenant to ?2 with the other columns fixed, so each call
    // needs a distinct id because event_id is UNIQUE.
    const RelayValue values[] = {id, tenant};
    ASSERT_TRUE(run_statement(buffer,
                              "INSERT INTO relay_events (event_id, tenant_uid, device_uid, table_name, action, row_uid, "
                              "payload) VALUES (?1, ?2, 'D', 'sales', 'insert', 'r', '{}')",
                              values, Caching::cached));
  }

  ScratchDir dir_;
};

TEST_F(RelayBufferFile, NewFileHasTheSchemaInWalMode) {
  auto buffer = open();
  // WAL journal mode is stored in the file, so the shell's separate connection sees it.
  EXPECT_EQ(sql("PRAGMA journal_mode"), "wal\n");
  // Besides the five tables and the named index, the sqlite_autoindex entries come from UNIQUE and
  // PRIMARY KEY constraints, and sqlite_sequence exists because local_seq is AUTOINCREMENT.
  EXPECT_EQ(sql("SELECT name FROM sqlite_master ORDER BY name"),
            "relay_attestations\nrelay_dead_letters\nrelay_delivery\nrelay_events\nrelay_events_tenant_seq\n"
            "relay_proven_tokens\nsqlite_autoindex_relay_attestations_1\nsqlite_autoindex_relay_dead_letters_1\n"
            "sqlite_autoindex_relay_delivery_1\nsqlite_autoindex_relay_events_1\n"
            "sqlite_autoindex_relay_proven_tokens_1\nsqlite_sequence\n");
  // name|type|notnull|default|pk for each column
  EXPECT_EQ(sql("SELECT name, type, \\\"notnull\\\", dflt_value, pk FROM pragma_table_info('relay_events')"),
            "local_seq|INTEGER|0||1\nevent_id|TEXT|1||0\ntenant_uid|TEXT|1||0\ndevice_uid|TEXT|1||0\n"
            "table_name|TEXT|1||0\naction|TEXT|1||0\nrow_uid|TEXT|1||0\npayload|TEXT|1||0\n"
            "received_at|TEXT|1|datetime('now')|0\nattested_session|TEXT|0||0\n");
  // relay_delivery has a two-column primary key, tenant first and device second, shown by pk
  // values 1 and 2.
  EXPECT_EQ(sql("SELECT name, type, \\\"notnull\\\", dflt_value, pk FROM pragma_table_info('relay_delivery')"),
            "tenant_uid|TEXT|1||1\ndevice_uid|TEXT|1||2\nsent_seq|INTEGER|1||0\nlast_seen_at|TEXT|0||0\n");
  EXPECT_EQ(sql("SELECT name, type, \\\"notnull\\\", dflt_value, pk FROM pragma_table_info('relay_dead_letters')"),
            "event_id|TEXT|0||1\ntenant_uid|TEXT|1||0\ntable_name|TEXT|1||0\nrow_uid|TEXT|1||0\npayload|TEXT|1||0\n"
            "reason|TEXT|1||0\nfailed_at|TEXT|1|datetime('now')|0\n");
  EXPECT_EQ(sql("SELECT name, type, \\\"notnull\\\", dflt_value, pk FROM pragma_table_info('relay_proven_tokens')"),
            "token_sha256|TEXT|0||1\ntenant_uid|TEXT|1||0\nproven_at|TEXT|1|datetime('now')|0\n");
  EXPECT_EQ(sql("SELECT name, type, \\\"notnull\\\", pk FROM pragma_table_info('relay_attestations')"),
            "session_uid|TEXT|0|1\ntoken|TEXT|1|0\ntenant_uid|TEXT|1|0\n");
  // The tenant index is ordered tenant_uid then local_seq, matching reads of one tenant's events
  // in sequence.
  EXPECT_EQ(sql("SELECT name FROM pragma_index_info('relay_events_tenant_seq')"), "tenant_uid\nlocal_seq\n");
  std::int64_t synchronous = -1;
  // synchronous is a per-connection setting, so it is read through the buffer's own connection,
  // with the callback running once per result row.
  ASSERT_TRUE(run_statement(buffer, "PRAGMA synchronous", {}, Caching::fresh,
                            [&](sqlite3_stmt* row) -> std::expected<void, std::string> {
                              synchronous = sqlite3_column_int64(row, 0);
                              return {};
                            }));
  EXPECT_EQ(synchronous, 2);  // FULL
}

// It holds sales the tills have already dropped: its directory, the file and
// its log and index are its user's only, and each commit is synced.
TEST_F(RelayBufferFile, FileAndItsLogAreItsUsersOnlyAndSyncedFully) {
  // Under umask 022 default modes would leave files readable by group and others, so the
  // owner-only modes checked below must be set by the buffer itself.
  const mode_t old_mask = ::umask(022);
  auto buffer = open();
  // One write makes the -wal and -shm files exist so their modes can be checked.
  insert_event(buffer, "e1", "T");
  ::umask(old_mask);
  for (const auto& [file, mode] : std::initializer_list<std::pair<fs::path, fs::perms>>{
           {path().parent_path(), fs::perms::owner_all},
           {path(), fs::perms::owner_read | fs::perms::owner_write},
           {fs::path(path().string() + "-wal"), fs::perms::owner_read | fs::perms::owner_write},
           {fs::path(path().string() + "-shm"), fs::perms::owner_read | fs::perms::owner_write},
       }) {
    EXPECT_EQ(fs::status(file).permissions(), mode) << file;
  }
  // The setting is checked again through the raw sqlite3 API on the buffer's handle, after a
  // write.
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(buffer.handle(), "PRAGMA synchronous", -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 2);
  sqlite3_finalize(statement);
}

TEST_F(RelayBufferFile, OlderFileGainsLastSeenAndItsCursorsAreStamped) {
  // The shell needs the directory to exist before it can create the older-format file.
  fs::create_directories(path().parent_path());
  // The old layout lacks relay_delivery.last_seen_at and relay_events.attested_session and holds
  // one cursor at sent_seq 7 and one event.
  sql("CREATE TABLE relay_delivery (tenant_uid TEXT NOT NULL, device_uid TEXT NOT NULL, sent_seq INTEGER NOT NULL, "
      "PRIMARY KEY (tenant_uid, device_uid)); INSERT INTO relay_delivery VALUES ('T', 'D', 7);"
      "CREATE TABLE relay_events (local_seq INTEGER PRIMARY KEY AUTOINCREMENT, event_id TEXT NOT NULL UNIQUE, "
      "tenant_uid TEXT NOT NULL, device_uid TEXT NOT NULL, table_name TEXT NOT NULL, action TEXT NOT NULL, "
      "row_uid TEXT NOT NULL, payload TEXT NOT NULL, received_at TEXT NOT NULL DEFAULT (datetime('now')));"
      "INSERT INTO relay_events (event_id, tenant_uid, device_uid, table_name, action, row_uid, payload) "
      "VALUES ('e1', 'T', 'D', 't', 'a', 'r', '{}');");
  auto buffer = open();
  // Opening keeps sent_seq 7 and stamps the existing cursor's last_seen_at with the current time,
  // checked as within 60 seconds of now.
  EXPECT_EQ(sql("SELECT sent_seq, abs(strftime('%s', last_seen_at) - strftime('%s', 'now')) < 60 FROM relay_delivery"),
            "7|1\n");
  // The existing event gains attested_session as NULL.
  EXPECT_EQ(sql("SELECT event_id, attested_session IS NULL FROM relay_events"), "e1|1\n");
  // A second start stamps nothing new and adds nothing twice.
  auto again = open_relay_buffer(path());
  // A second open of the upgraded file, with the first still open, must succeed rather than fail
  // on columns it already added.
  ASSERT_TRUE(again.has_value()) << again.error();
}

TEST_F(RelayBufferFile, PruneDropsWhatIsOlderThanThirtyDaysOnly) {
  auto buffer = open();
  // Tokens and cursors are placed on either side of the 30-day line, while an event and a dead
  // letter are placed 400 days back.
  sql("INSERT INTO relay_proven_tokens VALUES ('old', 'T', datetime('now', '-31 days')), "
      "('recent', 'T', datetime('now', '-29 days'));"
      "INSERT INTO relay_delivery VALUES ('T', 'OLD', 1, datetime('now', '-31 days')), "
      "('T', 'RECENT', 1, datetime('now', '-29 days'));"
      "INSERT INTO relay_events (event_id, tenant_uid, device_uid, table_name, action, row_uid, payload, received_at) "
      "VALUES ('e1', 'T', 'D', 't', 'a', 'r', '{}', datetime('now', '-400 days'));"
      "INSERT INTO relay_dead_letters (event_id, tenant_uid, table_name, row_uid, payload, reason, failed_at) "
      "VALUES ('e0', 'T', 't', 'r', '{}', 'no', datetime('now', '-400 days'));");
  prune_relay_buffer(buffer);
  EXPECT_EQ(sql("SELECT token_sha256 FROM relay_proven_tokens"), "recent\n");
  EXPECT_EQ(sql("SELECT device_uid FROM relay_delivery"), "RECENT\n");
  // The 400-day-old event and dead letter are both kept; only proven tokens and delivery cursors
  // are pruned by age.
  EXPECT_EQ(sql("SELECT COUNT(*) FROM relay_events; SELECT COUNT(*) FROM relay_dead_letters"), "1\n1\n");
}

TEST_F(RelayBufferFile, DeletedNewestSequenceIsNeverReused) {
  auto buffer = open();
  // These take sequences 1, 2 and 3.
  for (const char* id : {"e1", "e2", "e3"}) insert_event(buffer, id, "T");
  // The highest row is deleted; without AUTOINCREMENT SQLite could hand out 3 again, but
  // sqlite_sequence keeps the highest used value, so the next event gets 4.
  ASSERT_TRUE(run_statement(buffer, "DELETE FROM relay_events WHERE local_seq = 3", {}, Caching::fresh));
  insert_event(buffer, "e4", "T");
  const RelayValue tenant[] = {std::string("T")};
  auto events = query_events(buffer,
                             "SELECT local_seq, event_id, tenant_uid, device_uid, table_name, action, row_uid, payload "
                             "FROM relay_events WHERE tenant_uid = ?1 ORDER BY local_seq",
                             tenant);
  ASSERT_TRUE(events.has_value()) << events.error();
  ASSERT_EQ(events->size(), 3u);
  // The third remaining row is e4 with local_seq 4, skipping the deleted 3.
  EXPECT_EQ((*events)[2].local_seq, 4);
  EXPECT_EQ((*events)[2].event_id, "e4");
  EXPECT_EQ((*events)[2].payload, "{}");
}

TEST_F(RelayBufferFile, QueryEventsFailsWholeOnAnyError) {
  auto buffer = open();
  insert_event(buffer, "e1", "T");
  // Two values for a statement that has one parameter.
  const RelayValue none[] = {std::string("T"), std::string("extra")};
  struct Case {
    std::string sql;
    std::span<const RelayValue> parameters;
  };
  // The cases fail at different stages: binding, a NULL action, a text local_seq, and preparing a
  // query on a missing table.
  const Case cases[] = {
      {"SELECT local_seq, event_id, tenant_uid, device_uid, table_name, action, row_uid, payload FROM relay_events "
       "WHERE tenant_uid = ?1",
       none},  // two values for one parameter
      {"SELECT local_seq, event_id, tenant_uid, device_uid, table_name, NULL, row_uid, payload FROM relay_events", {}},
      {"SELECT 'x', event_id, tenant_uid, device_uid, table_name, action, row_uid, payload FROM relay_events", {}},
      {"SELECT nothing FROM nowhere", {}},
  };
  // No case may return a partial list; each must come back as an error, including those that fail
  // only while reading the single inserted row.
  for (const auto& c : cases) EXPECT_FALSE(query_events(buffer, c.sql, c.parameters).has_value()) << c.sql;
}

TEST_F(RelayBufferFile, TransactionLeavesNoRowOfAFailedWrite) {
  auto buffer = open();
  // The first insert succeeds inside the transaction, and the second repeats event id e1 and
  // breaks the UNIQUE constraint.
  auto written = in_transaction(buffer, [&]() -> std::expected<void, std::string> {
    insert_event(buffer, "e1", "T");
    const RelayValue duplicate[] = {std::string("e1"), std::string("T")};
    return run_statement(buffer,
                         "INSERT INTO relay_events (event_id, tenant_uid, device_uid, table_name, action, row_uid, "
                         "payload) VALUES (?1, ?2, 'D', 't', 'a', 'r', '{}')",
                         duplicate, Caching::fresh);
  });
  EXPECT_FALSE(written.has_value());
  // The shell sees no rows, so the successful first insert was rolled back with the failed one.
  EXPECT_EQ(sql("SELECT COUNT(*) FROM relay_events"), "0\n");
}

TEST_F(RelayBufferFile, StatsCountAndAFailingCountReadsZeroAlone) {
  auto buffer = open();
  insert_event(buffer, "e1", "T1");
  insert_event(buffer, "e2", "T2");
  insert_event(buffer, "e3", "T2");
  // withheld and last_withheld are plain fields on the buffer, set directly here.
  buffer.withheld = 2;
  buffer.last_withheld = WithheldReason::nested_secret;
  // pending counts all three events and tenants counts the distinct T1 and T2.
  EXPECT_EQ(common::dump_json(buffer_stats_json(buffer_stats(buffer))),
            R"({"pending":3,"deadLettered":0,"tenants":2,"withheld":2,"lastWithheld":"nested_secret"})");
  // With the dead letter table gone its count cannot be read and reports 0, while the other counts
  // still come from their tables.
  ASSERT_TRUE(run_statement(buffer, "DROP TABLE relay_dead_letters", {}, Caching::fresh));
  // A cleared reason is written as JSON null.
  buffer.last_withheld.reset();
  EXPECT_EQ(common::dump_json(buffer_stats_json(buffer_stats(buffer))),
            R"({"pending":3,"deadLettered":0,"tenants":2,"withheld":2,"lastWithheld":null})");
}

TEST_F(RelayBufferFile, UnusableFilesGiveTheirCause) {
  fs::create_directories(dir_.path());
  // A regular file where a parent directory should be stops that directory from being created.
  device::testing::write_bytes(dir_ / "blocker", device::bytes_of("a file, not a directory"));
  auto blocked = open_relay_buffer(dir_ / "blocker" / "lan-hub.sqlite3");
  ASSERT_FALSE(blocked.has_value());
  // The error names the path that could not be created, followed by the system's reason.
  EXPECT_TRUE(blocked.error().starts_with("cannot create " + (dir_ / "blocker").string() + ": ")) << blocked.error();

  fs::create_directories(path().parent_path());
  // 4096 bytes of x carry no SQLite header, so the open reports SQLite's own message for such a
  // file.
  device::testing::write_bytes(path(), device::bytes_of(std::string(4096, 'x')));
  auto garbage = open_relay_buffer(path());
  ASSERT_FALSE(garbage.has_value());
  EXPECT_EQ(garbage.error(), "file is not a database");
}

}  // namespace
}  // namespace wendrilo::lan::hub
