/*
 * Runs an App without a window: the constructor runs its setup hook once on the handle, and invoke
 * wraps each call into an Invoke routed through it.
 */
#include "shell/headless/headless_shell.h"

namespace wendrilo::shell::headless {

HeadlessShell::HeadlessShell(App app) : app_(std::move(app)) {
  if (app_.setup) app_.setup(app_.handle);
}

void HeadlessShell::invoke(std::string command, Body body, Settle settle, ChannelSink channels, SettleWritten written,
                           BatchPlace batch) const {
  // noting_failure records a rejection in the batch before settling, so later calls of that batch
  // are refused.
  app_.handle.route(Invoke{std::move(command), std::move(body),
                           Responder(noting_failure(std::move(settle), batch), std::move(written)), {},
                           std::move(channels), std::move(batch)});
}

}  // namespace wendrilo::shell::headless
