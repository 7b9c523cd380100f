#include "app/commands.h"

#include <array>

namespace wendrilo::app {

std::span<const Command> command_table() {
  static const std::array<Command, 0> table{};
  return table;
}

}  // namespace wendrilo::app
