// The margin hint of an order line: what selling at the retail price would leave over the cost.

export type MarginHint = { percent: number; thin: boolean } | null;

/** Below this share of the retail price a margin counts as thin. */
export const THIN_MARGIN_PERCENT = 15;

/** The margin in percent of the retail price, one decimal; none without a retail price above 0. */
export function marginHint(retailPrice: number | null | undefined, unitCost: number): MarginHint {
  if (typeof retailPrice !== "number" || !(retailPrice > 0) || !Number.isFinite(unitCost)) return null;
  const percent = Math.round(((retailPrice - unitCost) / retailPrice) * 1000) / 10;
  return { percent, thin: percent < THIN_MARGIN_PERCENT };
}
