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

}  // namespace

std::optional<std::string> shape_refusal(std::string_view door, std::span<const StatementShape> allowlist,
                                         std::string_view sql) {
  auto words = leading_keywords(sql, 3);
  std::string prefix = "statement not allowed on " + std::string(door) + ": ";
  if (words.empty()) return prefix + "the statement is empty";
  for (const auto& shape : allowlist) {
    if (matches(shape, words)) return std::nullopt;
  }
  return prefix + '"' + joined(words) + "\" is not a shape this door accepts";
}

std::optional<std::string> read_pragma_refusal(std::string_view sql) {
  auto words = leading_keywords(sql, 2);
  if (words.empty() || words[0] != "PRAGMA") return std::nullopt;
  std::string_view name = words.size() > 1 ? std::string_view(words[1]) : std::string_view();
  if (std::ranges::any_of(READ_PRAGMAS, [&](const ReadPragma& p) { return p.name == name; })) return std::nullopt;
  // A connection flag set through the read door would outlive the read window,
  // which only stops writes to the database itself.
  return "statement not allowed on " + std::string(SELECT_DOOR) + ": PRAGMA \"" + std::string(name) +
         "\" is not one this door accepts.          query_only stops a write to the DATABASE and not a write to a "
         "CONNECTION FLAG,          and a flag set here outlives the read window (WD-SEC-028).";
}

}  // namespace wendrilo::replica
