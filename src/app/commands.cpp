/*
 * Holds the program's command table and routes each invoke through it. Each entry pairs the name
 * the page calls with its handler, and the database and device commands also name a lane; the
 * others give none. The table is a function-local static, built once on first use and shared by
 * every dispatch.
 */
#include "app/commands.h"

#include <array>

#include "app/database_commands.h"
#include "app/device_commands.h"
#include "app/lan_client_commands.h"
#include "app/lan_hub_commands.h"

namespace wendrilo::app {

using common::Lane;

std::span<const Command> command_table() {
  static const std::array table{
      Command{"wendrilo_db_open", db_open, Lane::database},
      Command{"wendrilo_db_exec", db_exec, Lane::database},
      Command{"wendrilo_db_run", db_run, Lane::database},
      Command{"wendrilo_db_select", db_select, Lane::database},
      Command{"wendrilo_db_close", db_close, Lane::database},
      Command{"wendrilo_db_destroy", db_destroy, Lane::database},
      Command{"wendrilo_hardware_id", hardware_id_command},
      Command{"wendrilo_device_pepper_mac", device_pepper_mac_command},
      Command{"wendrilo_list_printers", list_printers_command, Lane::device},
      Command{"wendrilo_open_drawer", open_drawer_command, Lane::device},
      Command{"wendrilo_print_raw", print_raw_command, Lane::device},
      Command{"wendrilo_lan_status", lan_status_command},
      Command{"wendrilo_lan_hub_settings", lan_hub_settings_command},
      Command{"wendrilo_lan_hub_configure", lan_hub_configure_command},
      Command{"wendrilo_lan_pairing_open", lan_pairing_open_command},
      Command{"wendrilo_lan_pairing_revoke", lan_pairing_revoke_command},
      Command{"wendrilo_lan_paired", lan_paired_command},
      Command{"wendrilo_lan_unpair", lan_unpair_command},
      Command{"wendrilo_lan_probe", lan_probe_command},
      Command{"wendrilo_lan_pair", lan_pair_command},
      Command{"wendrilo_lan_fetch", lan_fetch_command},
  };
  // The span views the static array, so it stays valid for the rest of the program.
  return table;
}

bool dispatch_invoke(const shell::AppHandle& app, shell::Invoke& call) {
  // The bool comes straight from dispatch, run over the full table.
  return dispatch(command_table(), app, call);
}

}  // namespace wendrilo::app
