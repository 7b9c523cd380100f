#include "replica/keywords.h"

#include <array>

namespace wendrilo::replica {

namespace {

// Vertical tab does not begin a blank, as it does not to SQLite either; but
// SQLite's run of blanks, once begun, goes on through vertical tabs.
bool is_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// ASCII letters, digits and the underscore, looked up: the gate reads the
// leading words of every statement.
constexpr auto kWordBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  }
  return table;
}();

bool is_word_byte(char c) { return kWordBytes[static_cast<unsigned char>(c)]; }

// The position of the first byte that is neither a blank nor inside a comment.
// An unclosed comment runs to the end of the text.
std::size_t skip_blanks_and_comments(std::string_view sql, std::size_t at) {
  while (at < sql.size()) {
    if (is_blank(sql[at])) {
      for (++at; at < sql.size() && (is_blank(sql[at]) || sql[at] == '\v');) ++at;
    } else if (at + 1 == sql.size()) {
      break;
    } else if (sql[at] == '-' && sql[at + 1] == '-') {
      std::size_t lf = sql.find('\n', at + 2);
      at = lf == std::string_view::npos ? sql.size() : lf + 1;
    } else if (sql[at] == '/' && sql[at + 1] == '*') {
      // The closing pair must begin after the opening one: "/*/" does not close.
      std::size_t close = sql.find("*/", at + 2);
      at = close == std::string_view::npos ? sql.size() : close + 2;
    } else {
      break;
    }
  }
  return at;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The next word from `at` on, with `at` moved past it; empty where the scan stops.
std::string_view next_word(std::string_view sql, std::size_t& at) {
  at = skip_blanks_and_comments(sql, at);
  std::size_t start = at;
  while (at < sql.size() && is_word_byte(sql[at])) ++at;
  return sql.substr(start, at - start);
}

}  // namespace

std::size_t raw_keywords(std::string_view sql, std::span<std::string_view> words) {
  std::size_t count = 0;
  for (std::size_t at = 0; count < words.size();) {
    auto word = next_word(sql, at);
    if (word.empty()) break;
    words[count++] = word;
  }
  return count;
}

std::vector<std::string> leading_keywords(std::string_view sql, std::size_t limit) {
  std::vector<std::string_view> raw(limit);
  raw.resize(raw_keywords(sql, raw));
  std::vector<std::string> words;
  words.reserve(raw.size());
  for (auto word : raw) words.push_back(upper_case(word));
  return words;
}

bool is_keyword(std::string_view raw, std::string_view keyword) {
  if (raw.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (upper(raw[i]) != keyword[i]) return false;
  }
  return true;
}

std::string upper_case(std::string_view raw) {
  std::string word(raw);
  for (char& c : word) c = upper(c);
  return word;
}

std::size_t statement_start(std::string_view sql) {
  std::size_t at = skip_blanks_and_comments(sql, 0);
  while (at < sql.size() && sql[at] == ';') at = skip_blanks_and_comments(sql, at + 1);
  return at;
}

bool holds_statement(std::string_view sql) { return statement_start(sql) < sql.size(); }

}  // namespace wendrilo::replica
