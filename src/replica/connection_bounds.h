#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace wendrilo::replica {

// The largest answer a select writes, as JSON text. Each row is measured
// before it is written, so past this the answer is refused rather than run the
// program out of memory. No single value larger than this could be answered,
// so SQLite builds none: it refuses a longer text or blob before allocating it.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{64} << 20;

// A built-in SQL function no statement of the till calls, refused on every
// door.
struct RefusedFunction {
  std::string_view name;
  std::string_view reason;
};

inline constexpr RefusedFunction REFUSED_FUNCTIONS[] = {
    {"fts3_tokenizer", "answers a tokenizer's native address, and registers any address as one"},
    {"load_extension", "loads native code into the program"},
    {"fts5", "hands out the full-text engine's native interface"},
    {"sqlite_compileoption_get", "reads how the library was built"},
    {"sqlite_compileoption_used", "reads how the library was built"},
    {"rtreenode", "decodes raw index pages, a debugging aid"},
    {"rtreedepth", "decodes raw index pages, a debugging aid"},
};

// Where a connection's authorizer notes what it refused, for the refusal text.
struct FunctionRefusal {
  // The door whose statement is being prepared.
  std::string_view door;
  // The function refused last; empty when none was.
  std::string function;
};

// Holds a new shop connection to what the till needs: no attached files, no
// extensions, no value longer than the answer cap, and an authorizer that
// refuses REFUSED_FUNCTIONS wherever a statement names one, noting it in
// `refusal`, which must outlive the connection.
void bound_connection(sqlite3* db, FunctionRefusal& refusal);

// The gate's refusal for a statement naming a refused function.
std::string function_refusal_text(const FunctionRefusal& refusal);

}  // namespace wendrilo::replica
