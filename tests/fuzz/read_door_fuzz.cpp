// The read door's whole road for arbitrary text: the gate, then, for a text
// it admits, preparing and stepping the text's first statement on a scratch
// shop database configured and bounded as the program does it (its authorizer
// included). After every input the connection must be as it was: its flags,
// its registered tokenizers (an address registered there is called later), the
// temp and main schemas and the rows. What the read door changes outlives the
// read window.
//
// clang 14 cannot compile the program's std::expected code, so the road is
// rebuilt here from the same steps: the first statement prepared persistent, a
// further statement refused unprepared, a read-only statement stepped as it
// is, any other inside the window of query_only, closed with query_only and
// writable_schema off.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "replica/allowlists.h"
#include "replica/connection_bounds.h"
#include "replica/keywords.h"

namespace {

using namespace wendrilo::replica;

void require(bool holds, const char* what, std::string_view sql) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n%.*s\n", what, static_cast<int>(sql.size()), sql.data());
    std::abort();
  }
}

void run(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "scratch database: %s: %s\n", sql, sqlite3_errmsg(db));
    std::abort();
  }
}

std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();

// Stops an endless statement, as the program's time limit does.
int on_progress(void*) { return std::chrono::steady_clock::now() > deadline; }

// Where the scratch connection's authorizer notes what it refused.
FunctionRefusal refusal;

char scratch_path[] = "/tmp/wendrilo-read-door-XXXXXX";

void remove_scratch() {
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((std::string(scratch_path) + suffix).c_str());
}

sqlite3* scratch() {
  static sqlite3* db = [] {
    int fd = ::mkstemp(scratch_path);
    if (fd < 0) std::abort();
    ::close(fd);
    std::atexit(remove_scratch);
    sqlite3* opened = nullptr;
    constexpr int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (sqlite3_open_v2(scratch_path, &opened, flags, nullptr) != SQLITE_OK) std::abort();
    bound_connection(opened, refusal);
    run(opened, "PRAGMA journal_mode=WAL");
    sqlite3_busy_timeout(opened, 5000);
    run(opened, "PRAGMA foreign_keys=OFF");
    run(opened, "PRAGMA synchronous=FULL");
    run(opened,
        "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT UNIQUE, qty INTEGER CHECK (qty >= 0));"
        "CREATE TABLE lines (id INTEGER PRIMARY KEY, item INTEGER REFERENCES items(id));"
        "CREATE INDEX lines_item ON lines(item);"
        "CREATE VIEW stock AS SELECT name, qty FROM items;"
        "INSERT INTO items (name, qty) VALUES ('tea', 3), ('rice', 0);");
    sqlite3_progress_handler(opened, 1000, on_progress, nullptr);
    return opened;
  }();
  return db;
}

// The rows of a query as text, one line per row.
std::string rows(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "scratch database: %s: %s\n", sql.c_str(), sqlite3_errmsg(db));
    std::abort();
  }
  std::string out;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = sqlite3_column_text(statement, i);
      out += text ? reinterpret_cast<const char*>(text) : "null";
      out += '|';
    }
    out += '\n';
  }
  sqlite3_finalize(statement);
  return out;
}

// Tokenizer names a statement could register or replace: the built-in ones and
// those the dictionary offers.
constexpr const char* kTokenizers[] = {"simple", "porter", "unicode61", "icu", "x", "t", "evil"};

// What the connection holds beyond its flags. Read past the authorizer, which
// refuses fts3_tokenizer to every statement but these.
std::string state(sqlite3* db) {
  sqlite3_set_authorizer(db, nullptr, nullptr);
  std::string out;
  for (const char* name : kTokenizers) {
    out += name;
    out += '=';
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT hex(fts3_tokenizer('") + name + "'))";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 0);
      out += text ? reinterpret_cast<const char*>(text) : "null";
    } else {
      out += "none";
    }
    sqlite3_finalize(statement);
    out += ' ';
  }
  bound_connection(db, refusal);
  out += "\ntemp:\n" + rows(db, "SELECT type, name, tbl_name, sql FROM temp.sqlite_master ORDER BY name");
  out += "main:\n" + rows(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_master ORDER BY name");
  out += "items:\n" + rows(db, "SELECT * FROM items ORDER BY id");
  out += "lines:\n" + rows(db, "SELECT * FROM lines ORDER BY id");
  return out;
}

// Every flag a statement could leave changed on the connection.
std::string flags(sqlite3* db) {
  static const char* const kPragmas[] = {
      "foreign_keys",    "ignore_check_constraints", "synchronous",     "busy_timeout",       "recursive_triggers",
      "defer_foreign_keys", "reverse_unordered_selects", "cell_size_check", "trusted_schema",  "legacy_alter_table",
      "automatic_index", "query_only",               "writable_schema", "journal_mode",       "cache_size",
      "temp_store",      "mmap_size",                "secure_delete",   "schema_version",     "user_version",
      "case_sensitive_like_probe",
  };
  std::string out;
  for (const char* pragma : kPragmas) {
    std::string sql = std::string_view(pragma) == "case_sensitive_like_probe" ? "SELECT 'a' LIKE 'A'"
                                                                               : std::string("PRAGMA ") + pragma;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) std::abort();
    out += pragma;
    out += '=';
    if (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 0);
      out += text ? reinterpret_cast<const char*>(text) : "null";
    }
    out += ' ';
    sqlite3_finalize(statement);
  }
  out += "autocommit=" + std::to_string(sqlite3_get_autocommit(db));
  return out;
}

void step(sqlite3_stmt* statement) {
  for (int rows = 0; rows < 64 && sqlite3_step(statement) == SQLITE_ROW; ++rows) {
  }
}

// The text's first statement, prepared; a further statement refused
// unprepared; a statement SQLite reports read-only stepped as it is, any other
// inside the read window.
void read(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &statement, &tail);
  const std::string_view rest = tail ? sql.substr(static_cast<std::size_t>(tail - sql.data())) : std::string_view();
  if (rc == SQLITE_OK && statement != nullptr && !holds_statement(rest)) {
    if (sqlite3_stmt_readonly(statement)) {
      step(statement);
    } else {
      run(db, "PRAGMA query_only = 1");
      step(statement);
      sqlite3_exec(db, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "PRAGMA writable_schema = 0", nullptr, nullptr, nullptr);
    }
  }
  sqlite3_finalize(statement);
  deadline = std::chrono::steady_clock::time_point::max();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view sql(reinterpret_cast<const char*>(data), size);
  sqlite3* db = scratch();
  static const std::string before = flags(db);
  static const std::string held = state(db);
  if (read_refusal(sql)) return 0;
  read(db, sql);
  require(flags(db) == before, "the read door changed the connection's flags", sql);
  require(state(db) == held, "the read door changed what the connection holds", sql);
  return 0;
}
