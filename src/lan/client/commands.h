#pragma once

#include "app/call.h"

namespace wendrilo::lan::client {

// The LAN client's command tasks, as the command table names them.
void lan_paired_command(app::Call& call);
void lan_unpair_command(app::Call& call);
void lan_probe_command(app::Call& call);
void lan_pair_command(app::Call& call);

}  // namespace wendrilo::lan::client
