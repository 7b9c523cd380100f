#pragma once

#include "app/call.h"

namespace wendrilo::lan::hub {

// The hub's command tasks, as the command table names them. Each takes the
// managed HubControl; only argument decoding can reject a call.
void lan_status_command(app::Call& call);
void lan_hub_settings_command(app::Call& call);
void lan_hub_configure_command(app::Call& call);
void lan_pairing_open_command(app::Call& call);
void lan_pairing_revoke_command(app::Call& call);

}  // namespace wendrilo::lan::hub
