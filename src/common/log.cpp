#include "common/log.h"

#include <string>
#include <unistd.h>

namespace wendrilo::common {

void log_line(std::string_view text) {
  std::string line = "[wendrilo] ";
  line.append(text);
  line.push_back('\n');
  (void)!::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace wendrilo::common
