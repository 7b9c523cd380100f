#include "common/fatal.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "common/log.h"

namespace wendrilo::common {

void fatal(std::string_view message, std::source_location where) {
  std::string report = std::string(where.file_name()) + ":" + std::to_string(where.line()) + ": " +
                       std::string(message) + "\n";
  // One write so the report is not interleaved with other threads' lines.
  (void)!::write(STDERR_FILENO, report.data(), report.size());
  log_fatal_report(report);
  std::abort();
}

}  // namespace wendrilo::common
