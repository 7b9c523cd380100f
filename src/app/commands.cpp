#include "app/commands.h"

#include <array>

#include "device/commands.h"
#include "lan/client/commands.h"
#include "lan/hub/commands.h"
#include "replica/commands.h"

namespace wendrilo::app {

using common::Lane;

std::span<const Command> command_table() {
  static const std::array table{
      Command{"wendrilo_db_open", replica::db_open, Lane::database},
      Command{"wendrilo_db_exec", replica::db_exec, Lane::database},
      Command{"wendrilo_db_run", replica::db_run, Lane::database},
      Command{"wendrilo_db_select", replica::db_select, Lane::database},
      Command{"wendrilo_db_close", replica::db_close, Lane::database},
      Command{"wendrilo_db_destroy", replica::db_destroy, Lane::database},
      Command{"wendrilo_hardware_id", device::hardware_id_command},
      Command{"wendrilo_device_pepper_mac", device::device_pepper_mac_command},
      Command{"wendrilo_list_printers", device::list_printers_command, Lane::device},
      Command{"wendrilo_open_drawer", device::open_drawer_command, Lane::device},
      Command{"wendrilo_print_raw", device::print_raw_command, Lane::device},
      Command{"wendrilo_lan_status", lan::hub::lan_status_command},
      Command{"wendrilo_lan_hub_settings", lan::hub::lan_hub_settings_command},
      Command{"wendrilo_lan_hub_configure", lan::hub::lan_hub_configure_command},
      Command{"wendrilo_lan_pairing_open", lan::hub::lan_pairing_open_command},
      Command{"wendrilo_lan_pairing_revoke", lan::hub::lan_pairing_revoke_command},
      Command{"wendrilo_lan_paired", lan::client::lan_paired_command},
      Command{"wendrilo_lan_unpair", lan::client::lan_unpair_command},
      Command{"wendrilo_lan_probe", lan::client::lan_probe_command},
      Command{"wendrilo_lan_pair", lan::client::lan_pair_command},
  };
  return table;
}

bool dispatch_invoke(const shell::AppHandle& app, shell::Invoke& call) {
  return dispatch(command_table(), app, call);
}

}  // namespace wendrilo::app
