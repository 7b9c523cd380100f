#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "replica/statement_cache.h"

namespace wendrilo::lan::hub {

// Why delivery last held an event back from a till.
enum class WithheldReason { unreadable_payload, nested_secret };
std::string_view withheld_text(WithheldReason reason);

// The hub's store-and-forward file "lan-hub.sqlite3": one connection, used
// only under the hub state's buffer lock, with its cache of prepared statements.
class RelayBuffer {
 public:
  sqlite3* handle() const { return db_.get(); }
  replica::StatementCache& cache() { return cache_; }

  // Events held back from tills since this hub started; memory only.
  std::uint64_t withheld = 0;
  std::optional<WithheldReason> last_withheld;

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  explicit RelayBuffer(sqlite3* db) : db_(db) {}
  friend std::expected<RelayBuffer, std::string> open_relay_buffer(const std::filesystem::path& path);

  // Declared first, destroyed last: cached statements go before the connection.
  std::unique_ptr<sqlite3, Close> db_;
  replica::StatementCache cache_;
};

// Opens (creating it and its directory when missing), sets WAL and synchronous
// FULL, creates the schema and migrates an older file. The error is the
// system's or SQLite's text.
std::expected<RelayBuffer, std::string> open_relay_buffer(const std::filesystem::path& path);

// Start-up clean-up: proven tokens and delivery cursors untouched for more
// than 30 days go. Failures are ignored; events and dead letters never age out.
void prune_relay_buffer(RelayBuffer& buffer);

}  // namespace wendrilo::lan::hub
