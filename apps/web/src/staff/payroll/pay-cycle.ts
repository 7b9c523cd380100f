// What a staff member is still owed this cycle: the salary of the terms in force, less what was
// paid or advanced within the cycle. Plain arithmetic in minor units.
import { addDays, weekdayOf } from "../../common/local-date";

export type PayCycle = "monthly" | "weekly";
export const PAY_CYCLES: readonly PayCycle[] = ["monthly", "weekly"];

export interface PayTerms {
  readonly salaryMinor: number;
  readonly currency: string;
  readonly cycle: PayCycle;
  /** YYYY-MM-DD */
  readonly effectiveFrom: string;
}

export interface PayEvent {
  readonly kind: PayEventKind;
  /** Negative: paid out to the staff member; it lowers what is owed. */
  readonly amountDelta: number;
  readonly currency: string;
  /** YYYY-MM-DD of the cycle the event counts in. */
  readonly periodStart: string;
}

export type PayEventKind = "advance" | "salary";
export const PAY_EVENT_KINDS: readonly PayEventKind[] = ["advance", "salary"];

/** The first day of the cycle that holds the shop's day (a week starts on Saturday). */
export function cycleStart(cycle: PayCycle, today: string): string {
  if (cycle === "monthly") return `${today.slice(0, 8)}01`;
  return addDays(today, -((weekdayOf(today)! + 1) % 7))!;
}

/** The terms in force on the day: the latest that took effect by then. */
export function termsInForce(terms: readonly PayTerms[], today: string): PayTerms | null {
  let found: PayTerms | null = null;
  for (const entry of terms) if (entry.effectiveFrom <= today && (found === null || entry.effectiveFrom >= found.effectiveFrom)) found = entry;
  return found;
}

/** Still owed this cycle in the salary's currency; null without terms. Events in another currency do not count. */
export function stillOwed(terms: readonly PayTerms[], events: readonly PayEvent[], today: string): { amount: number; currency: string; periodStart: string } | null {
  const current = termsInForce(terms, today);
  if (current === null) return null;
  const periodStart = cycleStart(current.cycle, today);
  let amount = current.salaryMinor;
  for (const event of events) if (event.periodStart === periodStart && event.currency === current.currency) amount += event.amountDelta;
  return { amount, currency: current.currency, periodStart };
}
