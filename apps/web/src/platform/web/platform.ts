import { NO_CAPABILITIES } from "../capabilities";
import type { GlobalScope } from "../globals";
import { createPaymentTerminalRegistry } from "../payments/registry";
import type { Platform } from "../platform";
import { unsupportedLanDiscovery, unsupportedScale } from "../unsupported";

export const WEB_PLATFORM_KIND = "web";

// A plain browser: it prints through the browser's own dialog. This build has no scale
// reader for it, so it claims no live scale even where the browser could open a serial port.
export function createWebPlatform(_scope: GlobalScope = globalThis): Platform {
  const scale = unsupportedScale(WEB_PLATFORM_KIND, "the scale reader is not part of this build");
  return Object.freeze({
    kind: WEB_PLATFORM_KIND,
    capabilities: Object.freeze({ ...NO_CAPABILITIES, printing: true, liveScale: scale.isSupported() }),
    lan: unsupportedLanDiscovery(WEB_PLATFORM_KIND),
    scale,
    paymentTerminals: createPaymentTerminalRegistry(),
  });
}
