// The lockout minutes of the shop's sign-in settings as this device last cached them, which bound how
// long the sign-in attempts journal must be kept; null while the device has cached none.
import type { OfflineLock } from "../../staff/offline/offline-lock";
import { policyOfSettings } from "../../staff/offline/policy";

export const cachedLockoutMinutes =
  (lock: Pick<OfflineLock, "readPolicy">, shopId: string) => async (): Promise<number | null> => {
    const settings = await lock.readPolicy(shopId);
    return settings ? policyOfSettings(settings).lockoutMinutes : null;
  };
