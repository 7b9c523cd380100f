#pragma once

#include "app/call.h"

namespace wendrilo::device {

// The device commands' tasks, as the command table names them.
void list_printers_command(app::Call& call);
void print_raw_command(app::Call& call);
void open_drawer_command(app::Call& call);
void hardware_id_command(app::Call& call);
void device_pepper_mac_command(app::Call& call);

}  // namespace wendrilo::device
