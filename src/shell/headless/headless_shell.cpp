#include "shell/headless/headless_shell.h"

namespace wendrilo::shell::headless {

HeadlessShell::HeadlessShell(App app) : app_(std::move(app)) {
  if (app_.setup) app_.setup(app_.handle);
}

void HeadlessShell::invoke(std::string command, Body body, Settle settle, ChannelSink channels,
                           SettleWritten written) const {
  app_.handle.route(Invoke{std::move(command), std::move(body), Responder(std::move(settle), std::move(written)), {},
                           std::move(channels)});
}

}  // namespace wendrilo::shell::headless
