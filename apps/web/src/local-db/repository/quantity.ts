// Rounding of the stock ledger's sums.

/** A stock sum to three decimals, halves toward plus infinity; a sum that rounds to nothing is 0, never -0. */
export const roundStockSum = (sum: number): number => Math.round(sum * 1000) / 1000 || 0;
