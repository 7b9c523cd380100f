// Feeds arbitrary bytes to the keyword scanner and the gate's allowlists and
// checks what must hold for any text; the sanitizers catch the rest.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "replica/allowlists.h"
#include "replica/keywords.h"

namespace {

using namespace wendrilo::replica;

// Aborting turns a broken property into a crash that the fuzzer records, with the reason printed
// first.
void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// Holds exactly the characters that leading_keywords may return: upper-case letters, digits and
// underscores.
bool is_word(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Recomputes independently whether any shape admits the text, then checks that shape_refusal
// agrees and that its refusal wording holds.
void check_door(std::string_view door, std::span<const StatementShape> allowlist, std::string_view sql,
                const std::vector<std::string>& words, bool nul) {
  auto refusal = shape_refusal(door, allowlist, sql);
  // Text holding a NUL gets this one fixed refusal on every door, before any shape is looked at.
  if (nul) {
    require(refusal == "statement not allowed on " + std::string(door) + ": it holds a NUL character",
            "a NUL is refused on every door");
    return;
  }
  bool matched = false;
  for (const auto& shape : allowlist) {
    std::size_t k = 0;
    while (k < shape.keywords.size() && !shape.keywords[k].empty()) ++k;
    // A shape with k = 0 matches every text, the empty one included.
    bool all = words.size() >= k;
    for (std::size_t i = 0; all && i < k; ++i) all = words[i] == shape.keywords[i];
    matched = matched || all;
  }
  require(matched == !refusal.has_value(), "admitted exactly when a shape matches");
  if (!refusal) return;
  std::string prefix = "statement not allowed on " + std::string(door) + ": ";
  require(refusal->starts_with(prefix), "refusal names the door");
  // No leading word means the text held no statement, which has its own refusal text.
  if (words.empty()) {
    require(*refusal == prefix + "the statement is empty", "empty refusal text");
  } else {
    require(refusal->ends_with("\" is not a shape this door accepts"), "shape refusal text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view sql(reinterpret_cast<const char*>(data), size);
  // Reading the same text with limits 3, 2 and 0 checks that the limit caps the count and that a
  // lower limit gives a prefix of a higher one.
  auto three = leading_keywords(sql, 3);
  auto two = leading_keywords(sql, 2);
  require(three.size() <= 3 && two.size() <= 2, "at most the limit");
  require(leading_keywords(sql, 0).empty(), "limit zero reads nothing");
  for (std::size_t i = 0; i < two.size(); ++i)
    require(i < three.size() && two[i] == three[i], "a lower limit reads a prefix");
  std::string upper_sql = upper(sql);
  std::size_t from = 0;
  for (const auto& word : three) {
    require(is_word(word), "words are upper-case letters, digits and underscores");
    // Searching from the end of the previous match makes the words appear in order and without
    // overlap.
    std::size_t at = upper_sql.find(word, from);
    require(at != std::string::npos, "words appear in order in the text");
    from = at + word.size();
  }

  const bool nul = sql.find('\0') != std::string_view::npos;
  check_door(EXEC_DOOR, EXEC_SHAPES, sql, three, nul);
  check_door(RUN_DOOR, RUN_SHAPES, sql, three, nul);

  auto read = read_refusal(sql);
  if (read) {
    require(read->starts_with("statement not allowed on wendrilo_db_select: "), "read refusal names the door");
  }
  // A text that begins with a word the read door must hold back is refused.
  auto first = leading_keywords(sql.substr(statement_start(sql)), 1);
  // Only NUL-free text is checked here. Any first word among these transaction-control keywords
  // must be refused by the read door.
  if (sql.find('\0') == std::string_view::npos && !first.empty() &&
      (first[0] == "BEGIN" || first[0] == "COMMIT" || first[0] == "END" || first[0] == "ROLLBACK" ||
       first[0] == "SAVEPOINT" || first[0] == "RELEASE")) {
    require(read.has_value(), "transaction control is refused on the read door");
  }
  // A statement_start equal to the text's size means nothing begins there, so holds_statement must
  // then be false.
  require(holds_statement(sql) == (statement_start(sql) < sql.size()), "a statement begins where one is held");
  return 0;
}
