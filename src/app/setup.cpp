#include "app/setup.h"

#include "app/dispatch.h"
#include "replica/replica_state.h"

namespace wendrilo::app {

void configure(shell::Builder& builder) {
  builder.manage(replica::ReplicaState{});
  builder.setup(app_setup).invoke_handler(dispatch_invoke);
}

void app_setup(const shell::AppHandle& /*app*/) {}

shell::Config shell_config() {
  return shell::Config{.identifier = "com.wendrilo.till", .allowed_plugin_commands = {}};
}

}  // namespace wendrilo::app
