#include "replica/allowlists.h"

#include <algorithm>

#include "replica/keywords.h"

namespace wendrilo::replica {

namespace {

bool matches(const StatementShape& shape, const std::vector<std::string>& words) {
  for (std::size_t i = 0; i < shape.keywords.size() && !shape.keywords[i].empty(); ++i) {
    if (i >= words.size() || words[i] != shape.keywords[i]) return false;
  }
  return true;
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& word : words) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

std::string refusal_prefix(std::string_view door) { return "statement not allowed on " + std::string(door) + ": "; }

// SQLite reads a statement up to its first NUL: text after one would be
// dropped without a word.
constexpr std::string_view NUL_REFUSAL = "it holds a NUL character";

}  // namespace

std::optional<std::string> shape_refusal(std::string_view door, std::span<const StatementShape> allowlist,
                                         std::string_view sql) {
  if (sql.find('\0') != std::string_view::npos) return refusal_prefix(door) + std::string(NUL_REFUSAL);
  auto words = leading_keywords(sql, 3);
  if (words.empty()) return refusal_prefix(door) + "the statement is empty";
  for (const auto& shape : allowlist) {
    if (matches(shape, words)) return std::nullopt;
  }
  return refusal_prefix(door) + '"' + joined(words) + "\" is not a shape this door accepts";
}

std::optional<std::string> read_refusal(std::string_view sql) {
  if (sql.find('\0') != std::string_view::npos) return refusal_prefix(SELECT_DOOR) + std::string(NUL_REFUSAL);
  // EXPLAIN [QUERY PLAN] PRAGMA name, then a possible value: SQLite applies a
  // PRAGMA while it prepares it, so an explained one is held to the same list,
  // and so is one behind empty statements, which SQLite skips.
  auto words = leading_keywords(sql.substr(statement_start(sql)), 5);
  std::size_t at = 0;
  if (at < words.size() && words[at] == "EXPLAIN") {
    ++at;
    if (at + 1 < words.size() && words[at] == "QUERY" && words[at + 1] == "PLAN") at += 2;
  }
  if (at == words.size()) return std::nullopt;
  if (std::ranges::find(TRANSACTION_CONTROL, words[at]) != TRANSACTION_CONTROL.end()) {
    // A transaction opened or ended here would outlive the read window.
    words.resize(at + 1);
    return refusal_prefix(SELECT_DOOR) + '"' + joined(words) + "\" is not a shape this door accepts";
  }
  if (words[at] != "PRAGMA") return std::nullopt;
  std::string_view name = at + 1 < words.size() ? std::string_view(words[at + 1]) : std::string_view();
  if (std::ranges::any_of(READ_PRAGMAS, [&](const ReadPragma& p) { return p.name == name; })) return std::nullopt;
  // A connection flag set through the read door would outlive the read window,
  // which only stops writes to the database itself.
  return refusal_prefix(SELECT_DOOR) + "PRAGMA \"" + std::string(name) +
         "\" is not one this door accepts.          query_only stops a write to the DATABASE and not a write to a "
         "CONNECTION FLAG,          and a flag set here outlives the read window (WD-SEC-028).";
}

}  // namespace wendrilo::replica
