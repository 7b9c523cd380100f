// The shop's earlier VAT rules and when each ended. A tax-inclusive invoice records no tax of its own, so a
// receipt printed again after the rate changed takes the rule that was in force when the sale was made.
import { parseJsonList } from "../common/json-list";
import type { TaxRule } from "./totals";

/** The store_settings key that holds the history. */
export const TAX_HISTORY_KEY = "store.tax_history";

export interface EndedTaxRule extends TaxRule {
  /** ISO-8601 UTC: the rule held before this moment. */
  readonly until: string;
}

/** Enough for decades of rate changes; older entries are dropped first. */
const KEPT = 50;
const MAX_TEXT = 10_000;
const ISO_UTC = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,3})?Z$/;

function ended({ until, ratePercent, inclusive }: Record<string, unknown>): EndedTaxRule | null {
  if (typeof until !== "string" || !ISO_UTC.test(until) || typeof inclusive !== "boolean") return null;
  if (typeof ratePercent !== "number" || !Number.isFinite(ratePercent) || ratePercent < 0 || ratePercent > 100) return null;
  return { until, ratePercent, inclusive };
}

/** The stored history, oldest first; entries that do not fit are left out, and text that is no history is none. */
export function parseTaxHistory(text: string | undefined): EndedTaxRule[] {
  if (text !== undefined && text.length > MAX_TEXT) return [];
  return parseJsonList(text, ended)
    .slice(-KEPT)
    .sort((a, b) => Date.parse(a.until) - Date.parse(b.until));
}

/** The history with the rule that ends now added, as it is stored. */
export function endTaxRule(history: readonly EndedTaxRule[], rule: TaxRule, until: string): string {
  const entry: EndedTaxRule = { until, ratePercent: rule.ratePercent, inclusive: rule.inclusive };
  return JSON.stringify([...history, entry].slice(-KEPT));
}

/** The rule in force at the moment (ISO-8601): the first that ended after it, else today's. */
export function taxInForce(history: readonly EndedTaxRule[], today: TaxRule, at: string): TaxRule {
  const moment = Date.parse(at);
  const then = Number.isNaN(moment) ? undefined : history.find((rule) => Date.parse(rule.until) > moment);
  return then ? { ratePercent: then.ratePercent, inclusive: then.inclusive } : today;
}
