#include "replica/allowlists.h"

#include <algorithm>
#include <array>

#include "replica/keywords.h"

namespace wendrilo::replica {

namespace {

// The gate reads words raw and upper-cases them only to quote them in a refusal.
using Words = std::span<const std::string_view>;

bool matches(const StatementShape& shape, Words words) {
  for (std::size_t i = 0; i < shape.keywords.size() && !shape.keywords[i].empty(); ++i) {
    if (i >= words.size() || !is_keyword(words[i], shape.keywords[i])) return false;
  }
  return true;
}

std::string joined(Words words) {
  std::string out;
  for (const auto& word : words) {
    if (!out.empty()) out += ' ';
    out += upper_case(word);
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
  std::array<std::string_view, 3> read;
  const Words words(read.data(), raw_keywords(sql, read));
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
  std::array<std::string_view, 5> read;
  const Words words(read.data(), raw_keywords(sql.substr(statement_start(sql)), read));
  std::size_t at = 0;
  if (at < words.size() && is_keyword(words[at], "EXPLAIN")) {
    ++at;
    if (at + 1 < words.size() && is_keyword(words[at], "QUERY") && is_keyword(words[at + 1], "PLAN")) at += 2;
  }
  if (at == words.size()) return std::nullopt;
  if (std::ranges::any_of(TRANSACTION_CONTROL, [&](std::string_view word) { return is_keyword(words[at], word); })) {
    // A transaction opened or ended here would outlive the read window.
    return refusal_prefix(SELECT_DOOR) + '"' + joined(words.first(at + 1)) + "\" is not a shape this door accepts";
  }
  if (!is_keyword(words[at], "PRAGMA")) return std::nullopt;
  std::string_view name = at + 1 < words.size() ? words[at + 1] : std::string_view();
  if (std::ranges::any_of(READ_PRAGMAS, [&](const ReadPragma& p) { return is_keyword(name, p.name); })) {
    return std::nullopt;
  }
  // A connection flag set through the read door would outlive the read window,
  // which only stops writes to the database itself.
  return refusal_prefix(SELECT_DOOR) + "PRAGMA \"" + upper_case(name) +
         "\" is not one this door accepts.          query_only stops a write to the DATABASE and not a write to a "
         "CONNECTION FLAG,          and a flag set here outlives the read window (WD-SEC-028).";
}

}  // namespace wendrilo::replica
