// Rounding of quantities, which are kept to three decimals. Two rules: a stock
// sum rounds its halves toward plus infinity; a single quantity (a batch's, a
// line's) rounds its magnitude and keeps its sign. Both round the binary value,
// so 0.5005, held as 0.50049999…, is 0.5 under either.

/** A quantity that is not a finite number. */
export class QuantityError extends RangeError {
  constructor(value: unknown) {
    super(`quantity must be a finite number, got ${String(value)}`);
    this.name = "QuantityError";
  }
}

/** A stock sum to three decimals, halves toward plus infinity; a sum that rounds to nothing is 0, never -0. */
export const roundStockSum = (sum: number): number => Math.round(sum * 1000) / 1000 || 0;

/** A quantity to three decimals by its magnitude, halves away from zero; a non-finite one is refused. */
export function roundQuantity(qty: number): number {
  if (!Number.isFinite(qty)) throw new QuantityError(qty);
  return (Math.sign(qty) * Math.round(Math.abs(qty) * 1000)) / 1000 || 0;
}
