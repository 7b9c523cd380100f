// What the display shows, from the messages it took and the time: a pure fold, re-evaluated by a timer.
import type { CustomerDisplayMessage, DisplayLocale } from "./message";

export const STALE_AFTER_MS = 10_000;
export const DONE_FOR_MS = 15_000;
export const TICK_MS = 1000;

export interface DisplayMemory {
  readonly last: CustomerDisplayMessage | null;
  readonly receivedAt: number;
  readonly doneSince: number | null;
}

export const EMPTY_MEMORY: DisplayMemory = { last: null, receivedAt: 0, doneSince: null };

const isStale = (memory: DisplayMemory, now: number): boolean => memory.last !== null && now - memory.receivedAt > STALE_AFTER_MS;

/** The memory after a message that passed the rules; an old or repeated one is ignored while the display is fresh. */
export function takeMessage(memory: DisplayMemory, message: CustomerDisplayMessage, now: number): DisplayMemory {
  const stale = isStale(memory, now);
  if (memory.last !== null && !stale && message.seq <= memory.last.seq) return memory;
  const done = message.phase === "done";
  const doneSince = done ? (memory.last?.phase === "done" && !stale && memory.doneSince !== null ? memory.doneSince : now) : null;
  return { last: message, receivedAt: now, doneSince };
}

export type DisplayView =
  | { readonly kind: "idle"; readonly locale: DisplayLocale }
  | { readonly kind: "stale"; readonly locale: DisplayLocale }
  | { readonly kind: "cart" | "paying" | "done"; readonly locale: DisplayLocale; readonly message: CustomerDisplayMessage };

export function displayView(memory: DisplayMemory, now: number): DisplayView {
  const { last } = memory;
  if (last === null) return { kind: "idle", locale: "ar" };
  if (isStale(memory, now)) return { kind: "stale", locale: last.locale };
  if (last.phase === "idle" || (last.phase === "done" && memory.doneSince !== null && now - memory.doneSince >= DONE_FOR_MS)) {
    return { kind: "idle", locale: last.locale };
  }
  return { kind: last.phase, locale: last.locale, message: last };
}
