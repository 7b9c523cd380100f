// The errors of one sync request; the sync engine branches on their classes.
import { rejectionText, type Rejection } from "./events";

export interface ServerReason {
  ar: string;
  en: string;
}

/** The session is not accepted; a refresh could not mend it. */
export class SyncAuthError extends Error {
  readonly reason = "auth";
  constructor(
    readonly status: number,
    code: string,
  ) {
    super(code);
    this.name = "SyncAuthError";
  }
}

export class SyncNetworkError extends Error {
  constructor(readonly causedBy: unknown) {
    super("sync request could not reach the server", { cause: causedBy });
    this.name = "SyncNetworkError";
  }
}

export class SyncServerError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    readonly reason: ServerReason | null,
  ) {
    super(`sync request failed with ${status} (${code})${reason ? `: ${reason.en}` : ""}`);
    this.name = "SyncServerError";
  }
}

/** The server refused the whole request, naming the events at fault when it could. */
export class SyncRejectedError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    readonly rejections: Rejection[],
  ) {
    const listed = rejections.map(rejectionText).join("; ");
    super(`sync request rejected with ${status} (${code})${listed ? `: ${listed}` : ""}`);
    this.name = "SyncRejectedError";
  }
}

/** An answer that breaks its shape; nothing of it is used. */
export class SyncContractError extends Error {
  constructor(
    readonly path: string,
    problem: string,
    /** The body is no answer of the sync service at all: something on the way answered in its place. */
    readonly foreign = false,
  ) {
    super(`${path}: ${problem}`);
    this.name = "SyncContractError";
  }
}
