#include "common/data_files.h"

#include <algorithm>

namespace wendrilo::common {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text begins with the prefix, ASCII letters in either case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::ranges::equal(text.substr(0, prefix.size()), prefix, {}, ascii_lower, ascii_lower);
}

}  // namespace

bool is_own_data_file(std::string_view name) {
  return std::ranges::any_of(kOwnDataFiles, [&](std::string_view own) {
    return starts_with_ignoring_case(name, own) && (name.size() == own.size() || name[own.size()] == '.');
  });
}

}  // namespace wendrilo::common
