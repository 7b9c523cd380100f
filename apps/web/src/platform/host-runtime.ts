import type { ReplicaFiles } from "../local-db/shop-replicas";
import type { Capabilities } from "./capabilities";
import type { HostKind } from "./host";
import type { Platform } from "./platform";
import { createCurrentPrinter, type CurrentPrinter } from "./receipt-printer";

// Everything a screen needs from the host it runs in; built once at start and then frozen.
export interface HostRuntime extends ReplicaFiles {
  readonly kind: HostKind;
  readonly platform: Platform;
  readonly capabilities: Readonly<Capabilities>;
  /** The receipt printer the screen with an open shop database chose for this device. */
  readonly currentPrinter: CurrentPrinter;
}

export function hostRuntime(kind: HostKind, platform: Platform, databases: ReplicaFiles): HostRuntime {
  return Object.freeze({ kind, platform, capabilities: platform.capabilities, currentPrinter: createCurrentPrinter(), ...databases });
}
