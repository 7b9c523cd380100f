import { PlatformUnsupportedError } from "./errors";
import type { LanDiscovery, ScalePort } from "./platform";

function refuse(feature: string, kind: string, detail: string) {
  return () => Promise.reject(new PlatformUnsupportedError(feature, kind, detail));
}

export function unsupportedLanDiscovery(kind: string): LanDiscovery {
  const reject = refuse("lanHubDiscovery", kind, "LAN hub discovery arrives in M11; check capabilities.lanHubDiscovery first");
  return { advertise: reject, discover: reject };
}

export function unsupportedScale(kind: string, detail: string): ScalePort {
  const reject = refuse("liveScale", kind, detail);
  return {
    isSupported: () => false,
    paired: () => null,
    forget: () => {},
    pair: reject,
    configure: reject,
    readStable: reject,
    watch: reject,
  };
}
