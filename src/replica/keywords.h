#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wendrilo::replica {

// The first words of an SQL text, upper-cased, at most `limit` of them. Blanks
// and comments before and between words are skipped; any other byte that
// cannot begin a word (a quote, a parenthesis, a full stop, non-ASCII) ends
// the scan. It reads words only and never fails.
std::vector<std::string> leading_keywords(std::string_view sql, std::size_t limit);

// The same scan without copies, for the gate's check of every statement: the
// words as they stand in the text, case unchanged, into `words`, as many as it
// holds. Answers how many were read.
std::size_t raw_keywords(std::string_view sql, std::span<std::string_view> words);

// Whether a word read raw is the upper-case keyword, as leading_keywords would
// have written it.
bool is_keyword(std::string_view raw, std::string_view keyword);

// A word read raw as leading_keywords writes it: its ASCII letters upper-cased.
std::string upper_case(std::string_view raw);

// Where the text's first statement begins: past blanks, comments and
// semicolons, which SQLite skips too before it prepares a statement.
std::size_t statement_start(std::string_view sql);

// Whether the text holds anything but blanks, comments and semicolons, which
// hold no statement. Read as words are, without SQLite: preparing a text
// applies any PRAGMA in it, so the text after a command's one statement is
// never prepared.
bool holds_statement(std::string_view sql);

}  // namespace wendrilo::replica
