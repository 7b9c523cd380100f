#pragma once

#include "app/call.h"

namespace wendrilo::app {

// The hub's command tasks, as the command table names them. Each takes the
// managed lan::hub::HubControl; only argument decoding can reject a call.
void lan_status_command(Call& call);
void lan_hub_settings_command(Call& call);
void lan_hub_configure_command(Call& call);
void lan_pairing_open_command(Call& call);
void lan_pairing_revoke_command(Call& call);

}  // namespace wendrilo::app
