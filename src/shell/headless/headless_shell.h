#pragma once

#include <string>

#include "shell/bridge.h"
#include "shell/builder.h"

namespace wendrilo::shell::headless {

// The shell without a window: it runs the setup hook on the calling thread and
// routes calls exactly as the window's bridge does. Tests and the command
// harness use it.
class HeadlessShell {
 public:
  explicit HeadlessShell(App app);

  // Routes one call; the settle function runs once, on whichever thread answers.
  // Channel messages go to `channels`, on the thread that sends them. Without
  // `written`, an answer written as text reaches `settle` read back as a value.
  // A call of a batch that goes as a whole carries its place in it.
  void invoke(std::string command, Body body, Settle settle, ChannelSink channels = {},
              SettleWritten written = {}, BatchPlace batch = {}) const;

  const AppHandle& handle() const { return app_.handle; }

 private:
  App app_;
};

}  // namespace wendrilo::shell::headless
