import { makeHostDeviceKeys } from "./host-device-keys";
import { createOfflineLock, type OfflineLock } from "./offline-lock";

// Where the page keeps its one offline lock once made.
export interface PageLockSlot {
  lock?: OfflineLock;
}

// The page's one offline lock, with the device keys of the host it runs in, made in its slot on first
// use by the signed-in shop, so its code loads with the shop's files rather than with the page's entry.
export function pageOfflineLock(slot: PageLockSlot, desktop: boolean): OfflineLock {
  slot.lock ??= createOfflineLock({ makeKeys: () => makeHostDeviceKeys(desktop) });
  return slot.lock;
}
