#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wendrilo::replica {

// The first words of an SQL text, upper-cased, at most `limit` of them. Blanks
// and comments before and between words are skipped; any other byte that
// cannot begin a word (a quote, a parenthesis, a full stop, non-ASCII) ends
// the scan. It reads words only and never fails.
std::vector<std::string> leading_keywords(std::string_view sql, std::size_t limit);

// Where the text's first statement begins: past blanks, comments and
// semicolons, which SQLite skips too before it prepares a statement.
std::size_t statement_start(std::string_view sql);

// Whether the text holds anything but blanks, comments and semicolons, which
// hold no statement. Read as words are, without SQLite: preparing a text
// applies any PRAGMA in it, so the text after a command's one statement is
// never prepared.
bool holds_statement(std::string_view sql);

}  // namespace wendrilo::replica
