import { PricingError } from "../common/money";

/**
 * Splits an integer total over weights so that the shares add up to it exactly (largest remainder):
 * each share is its exact part truncated, then the units left over go one at a time to the largest
 * fractional parts, ties to the earlier index. A negative total mirrors the positive one, so a refund's
 * shares match the sale's.
 */
export function allocate(total: number, weights: readonly number[]): number[] {
  if (!Number.isSafeInteger(total)) throw new PricingError(`allocation total must be an integer, got ${total}`);
  for (const weight of weights) {
    if (!Number.isFinite(weight) || weight < 0) {
      throw new PricingError(`allocation weights must be finite and >= 0, got ${weight}`);
    }
  }
  if (weights.length === 0) {
    if (total !== 0) throw new PricingError(`cannot allocate ${total} over no weights`);
    return [];
  }
  if (total < 0) return allocate(-total, weights).map((share) => -share || 0);

  const sum = weights.reduce((a, b) => a + b, 0);
  const effective = sum === 0 ? weights.map(() => 1) : weights;
  const divisor = sum === 0 ? weights.length : sum;
  const parts = effective.map((weight) => exactPart(total, weight, divisor));

  const shares = parts.map((part) => part.whole);
  const leftOver = total - shares.reduce((a, b) => a + b, 0);
  const order = parts.map((_, index) => index).sort((a, b) => parts[b]!.fraction - parts[a]!.fraction || a - b);
  for (let k = 0; k < leftOver; k++) shares[order[k % order.length]!]! += 1;
  return shares;
}

/** total × weight / divisor split into its truncated whole and a key that orders the fractional parts. */
function exactPart(total: number, weight: number, divisor: number): { whole: number; fraction: number } {
  const product = total * weight;
  if (Number.isSafeInteger(product) && Number.isSafeInteger(divisor)) {
    const remainder = product % divisor;
    // Remainders over one divisor compare exactly; scaled to [0, 1) they sort with the float case.
    return { whole: (product - remainder) / divisor, fraction: remainder / divisor };
  }
  const exact = product / divisor;
  const whole = Math.trunc(exact);
  return { whole, fraction: exact - whole };
}
