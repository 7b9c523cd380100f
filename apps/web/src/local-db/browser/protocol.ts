// Messages between the page and the replica worker.
import type { SqlParam, StorageMode } from "../driver";

export type RequestKind =
  | "open"
  | "close"
  | "destroy"
  | "exec"
  | "run"
  | "all"
  | "get"
  | "tx:begin"
  | "tx:commit"
  | "tx:rollback";

export interface WorkerRequest {
  id: number;
  kind: RequestKind;
  filename?: string;
  sql?: string;
  params?: SqlParam[];
  /** The transaction a statement belongs to. */
  tx?: number;
}

export type WorkerAnswer = { id: number; ok: true; result: unknown } | { id: number; ok: false; message: string };

export type RefusalCause =
  | "poolFull"
  | "anotherTab"
  | "notIsolated"
  | "privateMode"
  | "outOfSpace"
  | "unsupported"
  | "cannotOpen"
  | "unknown";

/** A storage back end that refused the database. */
export interface BrowserAttempt {
  backend: "sahpool" | "opfs";
  reason: string;
  cause: RefusalCause;
}

export interface OpenResult {
  persistence: Exclude<StorageMode, "native" | "unknown">;
  attempts: BrowserAttempt[];
}

const CAUSES: [RefusalCause, RegExp][] = [
  ["poolFull", /pool is full/i],
  ["anotherTab", /already in use by another tab|NoModificationAllowedError|access handle/i],
  ["notIsolated", /cross-origin isolat|SharedArrayBuffer/i],
  ["privateMode", /private (browsing|mode)|incognito|SecurityError/i],
  ["outOfSpace", /QuotaExceeded|quota|disk is full|SQLITE_FULL/i],
  ["unsupported", /Missing required OPFS APIs|not supported|is not a function/i],
  ["cannotOpen", /cannot open|unable to open|SQLITE_CANTOPEN/i],
];

/** The first phrase that matches names the cause of a refusal. */
export const refusalCause = (message: string): RefusalCause =>
  CAUSES.find(([, phrase]) => phrase.test(message))?.[0] ?? "unknown";
