import { NO_CAPABILITIES } from "../capabilities";
import { readGlobal, type GlobalScope } from "../globals";
import { createPaymentTerminalRegistry } from "../payments/registry";
import type { Platform } from "../platform";
import { unsupportedLanDiscovery, unsupportedScale } from "../unsupported";

export const WEB_PLATFORM_KIND = "web";

// A plain browser: it prints through the browser's own dialog and, where the browser can open a
// serial port, could read a scale.
export function createWebPlatform(scope: GlobalScope = globalThis): Platform {
  const navigator = readGlobal(scope, "navigator");
  const serial = readGlobal(navigator, "serial") != null;
  return Object.freeze({
    kind: WEB_PLATFORM_KIND,
    capabilities: Object.freeze({ ...NO_CAPABILITIES, printing: true, liveScale: serial }),
    lan: unsupportedLanDiscovery(WEB_PLATFORM_KIND),
    scale: unsupportedScale(WEB_PLATFORM_KIND, "the scale reader is not part of this build"),
    paymentTerminals: createPaymentTerminalRegistry(),
  });
}
