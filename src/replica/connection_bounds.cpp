#include "replica/connection_bounds.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

#include "replica/keywords.h"

namespace wendrilo::replica {

namespace {

// Built with the fuzz targets' compiler too, which cannot take std::ranges here.
bool refused(std::string_view function) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::any_of(std::begin(REFUSED_FUNCTIONS), std::end(REFUSED_FUNCTIONS), [&](const RefusedFunction& entry) {
    return std::equal(function.begin(), function.end(), entry.name.begin(), entry.name.end(),
                      [&](char a, char b) { return lower(a) == b; });
  });
}

// SQLite asks while it prepares a statement, for every function the statement
// names (in views and triggers it reads too), before anything runs.
int authorize(void* data, int action, const char*, const char* function, const char*, const char*) {
  if (action != SQLITE_FUNCTION || function == nullptr || !refused(function)) return SQLITE_OK;
  static_cast<FunctionRefusal*>(data)->function = function;
  return SQLITE_DENY;
}

}  // namespace

void bound_connection(sqlite3* db, FunctionRefusal& refusal) {
  // Off by default already; said here so that no build option can turn it on.
  sqlite3_enable_load_extension(db, 0);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(kMaxAnswerBytes));
  sqlite3_set_authorizer(db, authorize, &refusal);
}

std::string function_refusal_text(const FunctionRefusal& refusal) {
  return "statement not allowed on " + std::string(refusal.door) + ": the function \"" + upper_case(refusal.function) +
         "\" is not one this door accepts";
}

}  // namespace wendrilo::replica
