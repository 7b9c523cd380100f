#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace wendrilo::replica {

// How a select's row is written: its members in ascending byte order of the
// column names, each as its opening (,"name": and the first without the comma)
// followed by its column's value; of two columns with one name, the later
// one's value is kept.
struct RowLayout {
  std::vector<std::pair<std::string, int>> members;
  // What a row measures besides its values: each member's name with its
  // colon and one separator.
  std::size_t fixed_bytes = 0;
};

// The layout of the statement's rows as it is prepared now.
RowLayout row_layout(sqlite3_stmt* statement);

}  // namespace wendrilo::replica
