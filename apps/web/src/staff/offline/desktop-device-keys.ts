// The desktop's device keys: the web view's sealing key, with records bound to the desktop by a suffix of
// their associated data, and the pepper of the native side, which never leaves this machine and user.
import { concatBytes } from "./bytes";
import type { DeviceKeys } from "./device-keys";
import type { Pepper } from "./verifier";

/** A NUL byte, then 24 ASCII characters naming the native pepper custody and its version. */
export const DESKTOP_SUFFIX = new Uint8Array([0, ...new TextEncoder().encode("wendrilo.native-pepper.1")]);

const withSuffix = (data: Uint8Array) => concatBytes(data, DESKTOP_SUFFIX);

/** `pepper` is the native device pepper command (it rejects with DesktopError). */
export function createDesktopDeviceKeys(webKeys: DeviceKeys, pepper: Pepper): DeviceKeys {
  return {
    custody: "native",
    seal: (plain, data) => webKeys.seal(plain, withSuffix(data)),
    unseal: (sealed, data) => webKeys.unseal(sealed, withSuffix(data)),
    pepper,
    audit: async () => ({ ...(await webKeys.audit()), custody: "native" }),
  };
}
