/*
 * Destroying the hub state saves any pairings still marked unsaved, under their lock.
 */
#include "lan/hub/hub_state.h"

namespace wendrilo::lan::hub {

HubState::~HubState() {
  std::lock_guard held(pairings.lock);
  if (pairings.value.unsaved) persist_pairings(pairings.value);
}

}  // namespace wendrilo::lan::hub
