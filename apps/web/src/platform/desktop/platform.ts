import { NO_CAPABILITIES, type Capabilities } from "../capabilities";
import { lazily } from "../lazy";
import type { InvokeFn } from "../native-invoker";
import { createPaymentTerminalRegistry } from "../payments/registry";
import type { Platform } from "../platform";
import { unsupportedLanDiscovery, unsupportedScale } from "../unsupported";
import { createDesktopFiles } from "./files";
import type { DesktopHardwareId } from "./hardware-id";
import { createShellPlugins } from "./plugins";
import type { DesktopPrinter } from "./printer";
import { createDesktopUpdater } from "./updater";
import { createChannels } from "./channel";

// Names the desktop shell in PlatformUnsupportedError texts.
export const DESKTOP_PLATFORM_KIND = "desktop";

export function desktopCapabilities(lanHubListening: boolean): Readonly<Capabilities> {
  return Object.freeze({
    ...NO_CAPABILITIES,
    printing: true,
    rawPrinting: true,
    cashDrawer: true,
    hardwareId: true,
    autoUpdate: true,
    lanHubListening,
  });
}

export function createDesktopPlatform(options: { invoke: InvokeFn; lanHubListening: boolean }): Platform {
  const { invoke } = options;
  const plugins = createShellPlugins(invoke);
  const loadPrinter = lazily(async () => (await import("./printer")).createDesktopPrinter(invoke));
  const loadHardwareId = lazily(async () => (await import("./hardware-id")).createDesktopHardwareId(invoke));
  const printer: DesktopPrinter = {
    listPrinters: async () => (await loadPrinter()).listPrinters(),
    print: async (bytes, printerName) => (await loadPrinter()).print(bytes, printerName),
    openDrawer: async (printerName) => (await loadPrinter()).openDrawer(printerName),
  };
  const hardwareId: DesktopHardwareId = { get: async () => (await loadHardwareId()).get() };
  return Object.freeze({
    kind: DESKTOP_PLATFORM_KIND,
    capabilities: desktopCapabilities(options.lanHubListening),
    printer,
    hardwareId,
    files: createDesktopFiles(plugins),
    updater: createDesktopUpdater(plugins, createChannels()),
    lan: unsupportedLanDiscovery(DESKTOP_PLATFORM_KIND),
    scale: unsupportedScale(DESKTOP_PLATFORM_KIND, "no desktop command reads a serial port yet"),
    paymentTerminals: createPaymentTerminalRegistry(),
  });
}
