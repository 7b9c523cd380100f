#include "replica/keywords.h"

namespace wendrilo::replica {

namespace {

// Vertical tab does not begin a blank, as it does not to SQLite either; but
// SQLite's run of blanks, once begun, goes on through vertical tabs.
bool is_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool is_word_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The position of the first byte that is neither a blank nor inside a comment.
// An unclosed comment runs to the end of the text.
std::size_t skip_blanks_and_comments(std::string_view sql, std::size_t at) {
  while (at < sql.size()) {
    if (is_blank(sql[at])) {
      for (++at; at < sql.size() && (is_blank(sql[at]) || sql[at] == '\v');) ++at;
    } else if (sql.substr(at, 2) == "--") {
      std::size_t lf = sql.find('\n', at + 2);
      at = lf == std::string_view::npos ? sql.size() : lf + 1;
    } else if (sql.substr(at, 2) == "/*") {
      // The closing pair must begin after the opening one: "/*/" does not close.
      std::size_t close = sql.find("*/", at + 2);
      at = close == std::string_view::npos ? sql.size() : close + 2;
    } else {
      break;
    }
  }
  return at;
}

}  // namespace

std::vector<std::string> leading_keywords(std::string_view sql, std::size_t limit) {
  std::vector<std::string> words;
  words.reserve(limit);
  std::size_t at = 0;
  while (words.size() < limit) {
    at = skip_blanks_and_comments(sql, at);
    std::size_t start = at;
    while (at < sql.size() && is_word_byte(sql[at])) ++at;
    if (at == start) break;
    std::string word(sql.substr(start, at - start));
    for (char& c : word) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::size_t statement_start(std::string_view sql) {
  std::size_t at = skip_blanks_and_comments(sql, 0);
  while (at < sql.size() && sql[at] == ';') at = skip_blanks_and_comments(sql, at + 1);
  return at;
}

bool holds_statement(std::string_view sql) { return statement_start(sql) < sql.size(); }

}  // namespace wendrilo::replica
