import type { Capabilities } from "./capabilities";
import type { DesktopFiles } from "./desktop/files";
import type { DesktopHardwareId } from "./desktop/hardware-id";
import type { DesktopPrinter } from "./desktop/printer";
import type { DesktopUpdater } from "./desktop/updater";
import type { PaymentTerminalRegistry } from "./payments/registry";

export interface LanDiscovery {
  advertise(): Promise<never>;
  discover(): Promise<never>;
}

export interface ScalePort {
  isSupported(): boolean;
  paired(): unknown;
  forget(): void;
  pair(): Promise<never>;
  configure(): Promise<never>;
  readStable(): Promise<never>;
  watch(): Promise<never>;
}

// What one host offers beyond a plain page. Members a host lacks are absent; callers read the
// capability flags before they reach for one.
export interface Platform {
  readonly kind: string;
  readonly capabilities: Readonly<Capabilities>;
  readonly printer?: DesktopPrinter;
  readonly hardwareId?: DesktopHardwareId;
  readonly files?: DesktopFiles;
  readonly updater?: DesktopUpdater;
  readonly lan: LanDiscovery;
  readonly scale: ScalePort;
  readonly paymentTerminals: PaymentTerminalRegistry;
}
