/*
 * Picks a per-user base directory from the environment.
 */
#include "common/xdg.h"

#include <cstdlib>

namespace wendrilo::common {

std::expected<std::filesystem::path, std::string> xdg_base_dir(const char* variable,
                                                               const std::filesystem::path& below_home) {
  // A relative or empty XDG value is ignored as if unset, and HOME is used instead.
  if (const char* value = std::getenv(variable); value && value[0] == '/') return std::filesystem::path(value);
  // An empty HOME counts as unset and leads to the error.
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0') return std::filesystem::path(home) / below_home;
  return std::unexpected("neither " + std::string(variable) + " nor HOME is set");
}

}  // namespace wendrilo::common
