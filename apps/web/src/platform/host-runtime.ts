import type { ReplicaFiles } from "../local-db/shop-replicas";
import type { Capabilities } from "./capabilities";
import type { HostKind } from "./host";
import type { Platform } from "./platform";
import { createCurrentPrinter, type CurrentPrinter } from "./receipt-printer";
import { createShownDocuments, type ShownDocuments } from "./shown-documents";

// Everything a screen needs from the host it runs in; built once at start and then frozen.
export interface HostRuntime extends ReplicaFiles {
  readonly kind: HostKind;
  readonly platform: Platform;
  readonly capabilities: Readonly<Capabilities>;
  /** The receipt printer the screen with an open shop database chose for this device. */
  readonly currentPrinter: CurrentPrinter;
  /** Where documents no printer took are shown. */
  readonly shownDocuments: ShownDocuments;
}

export function hostRuntime(kind: HostKind, platform: Platform, databases: ReplicaFiles): HostRuntime {
  return Object.freeze({
    kind,
    platform,
    capabilities: platform.capabilities,
    currentPrinter: createCurrentPrinter(),
    shownDocuments: createShownDocuments(),
    ...databases,
  });
}
