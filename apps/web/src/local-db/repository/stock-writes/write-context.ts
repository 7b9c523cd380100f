// What every stock and purchasing write needs to know about where and when it runs.
import { newUlid } from "../../../common/ulid";
import type { Currency } from "../../../common/money";

export interface WriteContext {
  readonly tenantId: string;
  readonly deviceId: string;
  /** The signed-in staff member, recorded on the rows written. */
  readonly staffUid?: string | null;
  readonly currency?: Currency;
  readonly now?: () => Date;
  readonly newId?: () => string;
}

/** The clock and id maker of a write, defaulting to the real ones. */
export function writeTools(context: WriteContext): { now: Date; at: string; newId: () => string } {
  const now = (context.now ?? (() => new Date()))();
  return { now, at: now.toISOString(), newId: context.newId ?? (() => newUlid()) };
}

/** Trimmed text, or null when blank; longer than max is refused by the caller's error. */
export function blankToNull(text: string | null | undefined): string | null {
  const trimmed = typeof text === "string" ? text.trim() : "";
  return trimmed === "" ? null : trimmed;
}

/** The last 8 characters of a uid, as document numbers show it. */
export const uidTail = (uid: string): string => uid.slice(-8);
