#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wendrilo::replica {

// The doors: the statement commands, named in every refusal.
inline constexpr std::string_view EXEC_DOOR = "wendrilo_db_exec";
inline constexpr std::string_view RUN_DOOR = "wendrilo_db_run";
inline constexpr std::string_view SELECT_DOOR = "wendrilo_db_select";

// A statement shape a door admits: one to three leading keywords (unused
// slots empty), and which part of the front end sends it and why.
struct StatementShape {
  std::array<std::string_view, 3> keywords;
  std::string_view reason;
};

struct ReadPragma {
  std::string_view name;
  std::string_view reason;
};

inline constexpr std::array<StatementShape, 11> EXEC_SHAPES{{
    {{"BEGIN"}, "the transaction runner opens with BEGIN IMMEDIATE"},
    {{"COMMIT"}, "the transaction runner"},
    {{"ROLLBACK"}, "the transaction runner"},
    {{"CREATE", "TABLE"}, "the shop schema's tables and the reconcile's table rebuild"},
    {{"CREATE", "INDEX"}, "the generated schema's plain indexes"},
    {{"CREATE", "UNIQUE", "INDEX"}, "the generated schema's unique indexes"},
    {{"DROP", "INDEX"},
     "DROP INDEX IF EXISTS for the two barcode indexes a migration replaced (WD-QUA-W389); an index holds no rows"},
    {{"ALTER", "TABLE"}, "the reconcile's ADD COLUMN and the rebuild's RENAME TO"},
    {{"DROP", "TABLE"}, "the rebuild drops the stale temporary table, then the real one (WD-SEC-027)"},
    {{"INSERT", "INTO"}, "the rebuild copies the rows into the rebuilt table"},
    {{"DELETE", "FROM"}, "an overwriting restore empties every table but meta first (WD-SEC-027)"},
}};

inline constexpr std::array<StatementShape, 3> RUN_SHAPES{{
    {{"INSERT"}, "inserts, and every INSERT ... ON CONFLICT upsert"},
    {{"UPDATE"}, "the repositories, the invoice chains and the web stores (WD-SEC-027)"},
    {{"DELETE"}, "row deletes of the repositories, the sync applier and the web stores (WD-SEC-027)"},
}};

inline constexpr std::array<ReadPragma, 4> READ_PRAGMAS{{
    {"TABLE_INFO", "the reconcile, backup and sync applier read the database's own shape"},
    {"QUICK_CHECK", "the fast corruption check on every open"},
    {"INTEGRITY_CHECK", "the complete verification, on demand"},
    {"PAGE_COUNT", "tells an emptied database (one page) from one that lost tables"},
}};

// Statements that open or end a transaction: none of them passes the read door.
inline constexpr std::array<std::string_view, 6> TRANSACTION_CONTROL{
    "BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"};

// Why the door refuses the text, or nothing when one of its shapes admits it.
// A text holding a NUL is refused on every door.
std::optional<std::string> shape_refusal(std::string_view door, std::span<const StatementShape> allowlist,
                                         std::string_view sql);

// Why the read door refuses the text: read past EXPLAIN and EXPLAIN QUERY PLAN,
// only the PRAGMAs of READ_PRAGMAS pass and transaction control is refused;
// every other text passes, as reads are guarded by the read window instead.
std::optional<std::string> read_refusal(std::string_view sql);

}  // namespace wendrilo::replica
