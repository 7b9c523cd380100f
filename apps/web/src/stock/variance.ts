// How a stocktake line compares with the ledger, and what the whole session adds up to.
import { roundQuantity } from "../common/quantity";
import { multiplyMoney, type Currency } from "../common/money";

export type VarianceKind = "pending" | "match" | "surplus" | "shortage";

export interface LineFigures {
  countedQty: number | null;
  /** The ledger at the count time; null while unknown (a recount is needed). */
  stockAtCount: number | null;
  /** Minor units per base unit. */
  costPrice: number;
}

export interface LineVariance {
  kind: VarianceKind;
  qty: number;
  value: number;
}

export function lineVariance(line: LineFigures, currency: Currency): LineVariance {
  if (line.countedQty === null || line.stockAtCount === null) return { kind: "pending", qty: 0, value: 0 };
  const qty = roundQuantity(line.countedQty - line.stockAtCount);
  const kind = qty === 0 ? "match" : qty > 0 ? "surplus" : "shortage";
  return { kind, qty, value: multiplyMoney({ amount: line.costPrice, currency }, qty).amount };
}

export interface SessionSummary {
  lines: number;
  counted: number;
  pending: number;
  withVariance: number;
  shortages: number;
  surpluses: number;
  netValue: number;
  shortageValue: number;
  surplusValue: number;
  /** Counted lines over all lines, 0 for an empty session. */
  progress: number;
}

export function sessionSummary(variances: readonly LineVariance[]): SessionSummary {
  const counted = variances.filter((v) => v.kind !== "pending").length;
  const shortages = variances.filter((v) => v.kind === "shortage");
  const surpluses = variances.filter((v) => v.kind === "surplus");
  const sum = (list: readonly LineVariance[]) => list.reduce((total, v) => total + v.value, 0);
  return {
    lines: variances.length,
    counted,
    pending: variances.length - counted,
    withVariance: shortages.length + surpluses.length,
    shortages: shortages.length,
    surpluses: surpluses.length,
    netValue: sum(variances),
    shortageValue: sum(shortages),
    surplusValue: sum(surpluses),
    progress: variances.length === 0 ? 0 : counted / variances.length,
  };
}
