/*
 * Thin command tasks over the managed HubControl. Each task fetches the control under the name
 * "state", decodes at most two arguments, and answers with what the control method returns.
 */
#include "app/lan_hub_commands.h"

#include "app/answers.h"
#include "lan/hub/control.h"

namespace wendrilo::app {

void lan_status_command(Call& call) {
  auto control = call.state<lan::hub::HubControl>("state");
  if (!control) return;
  call.settle(respond_json(control->status()));
}

void lan_hub_settings_command(Call& call) {
  auto control = call.state<lan::hub::HubControl>("state");
  if (!control) return;
  call.settle(respond_json(control->settings_view()));
}

void lan_hub_configure_command(Call& call) {
  auto control = call.state<lan::hub::HubControl>("state");
  if (!control) return;
  auto enabled = call.required<bool>("enabled");
  if (!enabled) return;
  // An absent bind reaches configure as an empty optional; enabled, by contrast, is required.
  auto bind = call.optional<std::string>("bind");
  if (!bind) return;
  call.settle(respond_json(control->configure(*enabled, std::move(*bind))));
}

void lan_pairing_open_command(Call& call) {
  auto control = call.state<lan::hub::HubControl>("state");
  if (!control) return;
  call.settle(respond_json(control->open_pairing()));
}

void lan_pairing_revoke_command(Call& call) {
  auto control = call.state<lan::hub::HubControl>("state");
  if (!control) return;
  auto device = call.required<std::string>("deviceUid");
  if (!device) return;
  // revoke_pairing's result is answered as a count, not as JSON.
  call.settle(respond_count(control->revoke_pairing(*device)));
}

}  // namespace wendrilo::app
