#pragma once

#include "app/call.h"

namespace wendrilo::app {

// The LAN client's command tasks, as the command table names them.
void lan_paired_command(Call& call);
void lan_unpair_command(Call& call);
void lan_probe_command(Call& call);
void lan_pair_command(Call& call);
void lan_fetch_command(Call& call);

}  // namespace wendrilo::app
