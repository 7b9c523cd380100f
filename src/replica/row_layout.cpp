#include "replica/row_layout.h"

#include <algorithm>
#include <string_view>

#include "common/fatal.h"
#include "common/json.h"

namespace wendrilo::replica {

RowLayout row_layout(sqlite3_stmt* statement) {
  // Names are read in place: they hold until the statement is prepared again.
  std::vector<std::pair<std::string_view, int>> columns;
  int count = sqlite3_column_count(statement);
  columns.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(statement, i);
    if (name == nullptr) common::fatal("out of memory reading a column name");
    columns.emplace_back(name, i);
  }
  // By name, then by position: columns of one name stay in column order, and
  // the last of each run wins.
  std::ranges::sort(columns);
  RowLayout layout;
  layout.members.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i + 1 < columns.size() && columns[i + 1].first == columns[i].first) continue;
    std::string opening = layout.members.empty() ? "" : ",";
    common::append_json_string(opening, columns[i].first);
    opening += ':';
    layout.fixed_bytes += opening.size() + (layout.members.empty() ? 1 : 0);
    layout.members.emplace_back(std::move(opening), columns[i].second);
  }
  return layout;
}

}  // namespace wendrilo::replica
