#include <cstdint>
#include <span>

#include "app/run.h"
#include "common/log.h"
#include "common/xdg.h"

namespace {

// About a megabyte of recent lines, and as much before them.
constexpr std::uintmax_t kLogBytes = std::uintmax_t{1} << 20;

// A till started from its icon has no terminal: what goes wrong is kept in the user's state folder too.
void keep_a_log() {
  auto state = wendrilo::common::xdg_base_dir("XDG_STATE_HOME", std::filesystem::path(".local") / "state");
  if (!state) return wendrilo::common::log_line("no log file: " + state.error());
  auto kept = wendrilo::common::log_to_file(*state / "wendrilo" / "wendrilo.log", kLogBytes);
  if (!kept) wendrilo::common::log_line("no log file: " + kept.error());
}

}  // namespace

int main(int argc, char** argv) {
  keep_a_log();
  wendrilo::app::run(std::span<char* const>(argv + 1, argc - 1));
}
