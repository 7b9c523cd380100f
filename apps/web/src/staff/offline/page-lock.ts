import { makeHostDeviceKeys } from "./host-device-keys";
import { createOfflineLock, type OfflineLock } from "./offline-lock";

let lock: OfflineLock | null = null;

// The page's one offline lock, with the device keys of the host it runs in. Made on first use by
// the signed-in shop, so its code loads with the shop's files rather than with the page's entry.
export function pageOfflineLock(desktop: boolean): OfflineLock {
  lock ??= createOfflineLock({ makeKeys: () => makeHostDeviceKeys(desktop) });
  return lock;
}
