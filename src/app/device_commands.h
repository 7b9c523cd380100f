#pragma once

#include "app/call.h"

namespace wendrilo::app {

// The device commands' tasks, as the command table names them.
void list_printers_command(Call& call);
void print_raw_command(Call& call);
void open_drawer_command(Call& call);
void hardware_id_command(Call& call);
void device_pepper_mac_command(Call& call);

}  // namespace wendrilo::app
