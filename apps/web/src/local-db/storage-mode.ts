import type { HostKind } from "../platform/host";
import type { SqliteDriver, StorageAttempt, StorageMode } from "./driver";

export interface ReplicaStorage {
  mode: StorageMode;
  attempts: readonly StorageAttempt[];
}

const DURABLE: ReadonlySet<StorageMode> = new Set(["native", "sahpool", "opfs"]);

export const isDurable = (mode: StorageMode) => DURABLE.has(mode);

/** Native hosts always keep the file on disk; a browser driver reports where it landed. */
export function readReplicaStorage(driver: SqliteDriver, hostKind: HostKind): ReplicaStorage {
  if (hostKind !== "web") return { mode: "native", attempts: [] };
  return { mode: driver.persistence ?? "unknown", attempts: driver.persistenceAttempts ?? [] };
}

/** How a log line shows the refused back ends. */
export const describeAttempts = (attempts: readonly StorageAttempt[]) =>
  attempts.length === 0 ? "none" : attempts.map((a) => `${a.backend}(${a.reason})`).join(", ");
