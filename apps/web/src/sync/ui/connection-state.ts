import type { SyncStatus } from "../engine/status";

export type ConnectionState = "online" | "offline" | "unreachable";

// The device's network flag only says a network is there: until a sync reaches
// the cloud again after a failure to reach it, the cloud counts as unreachable.
export function connectionState(online: boolean, status: Pick<SyncStatus, "lastError">): ConnectionState {
  if (!online) return "offline";
  if (status.lastError === "network" || status.lastError === "server") return "unreachable";
  return "online";
}
