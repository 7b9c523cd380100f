import type { ReplicaFiles } from "../local-db/shop-replicas";
import type { Capabilities } from "./capabilities";
import type { HostKind } from "./host";
import type { Platform } from "./platform";

// Everything a screen needs from the host it runs in; built once at start and then frozen.
export interface HostRuntime extends ReplicaFiles {
  readonly kind: HostKind;
  readonly platform: Platform;
  readonly capabilities: Readonly<Capabilities>;
}

export function hostRuntime(kind: HostKind, platform: Platform, databases: ReplicaFiles): HostRuntime {
  return Object.freeze({ kind, platform, capabilities: platform.capabilities, ...databases });
}
