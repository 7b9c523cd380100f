#include "app/run.h"

#include <cstdlib>

#include "common/log.h"

namespace wendrilo::app {

void run() {
  common::log_line("this build has no window yet; the commands are served by wendrilo-doors");
  std::exit(1);
}

}  // namespace wendrilo::app
