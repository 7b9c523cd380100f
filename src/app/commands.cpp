#include "app/commands.h"

#include <array>

#include "replica/commands.h"

namespace wendrilo::app {

std::span<const Command> command_table() {
  static const std::array<Command, 6> table{{
      {"wendrilo_db_open", replica::db_open},
      {"wendrilo_db_exec", replica::db_exec},
      {"wendrilo_db_run", replica::db_run},
      {"wendrilo_db_select", replica::db_select},
      {"wendrilo_db_close", replica::db_close},
      {"wendrilo_db_destroy", replica::db_destroy},
  }};
  return table;
}

}  // namespace wendrilo::app
