// Numbers as the exact decimals people typed or stored. A binary double cannot hold 0.57 or 0.5005, so
// rounding and scaling go through the shortest decimal text of the value instead of its float arithmetic.

/** value = (negative ? -1 : 1) × digits × 10^exponent */
export interface Decimal {
  readonly negative: boolean;
  readonly digits: bigint;
  readonly exponent: number;
}

const DECIMAL_TEXT = /^([+-]?)(\d*)(?:\.(\d*))?(?:e([+-]?\d+))?$/i;

/** The exact decimal of a finite number (by its shortest text) or of a decimal text; null for anything else. */
export function decimalOf(value: number | string): Decimal | null {
  if (typeof value === "number" && !Number.isFinite(value)) return null;
  const text = typeof value === "number" ? String(value) : value.trim();
  const match = DECIMAL_TEXT.exec(text);
  if (!match) return null;
  const [, sign = "", whole = "", fraction = "", exponent = "0"] = match;
  if (whole === "" && fraction === "") return null;
  return {
    negative: sign === "-",
    digits: BigInt(whole + fraction || "0"),
    exponent: Number(exponent) - fraction.length,
  };
}

const TEN = 10n;

/**
 * The decimal scaled by 10^places and rounded half away from zero, as a signed integer.
 * With exact = true, answers null unless no rounding was needed.
 */
export function scaledInteger(decimal: Decimal, places: number, exact = false): bigint | null {
  const shift = decimal.exponent + places;
  let magnitude: bigint;
  if (shift >= 0) {
    magnitude = decimal.digits * TEN ** BigInt(shift);
  } else {
    const divisor = TEN ** BigInt(-shift);
    const remainder = decimal.digits % divisor;
    if (exact && remainder !== 0n) return null;
    magnitude = decimal.digits / divisor + (2n * remainder >= divisor ? 1n : 0n);
  }
  return decimal.negative ? -magnitude : magnitude;
}

/** Number of decimal places the value is written with (0 for whole numbers). */
export function decimalPlaces(decimal: Decimal): number {
  let { digits, exponent } = decimal;
  while (exponent < 0 && digits !== 0n && digits % TEN === 0n) {
    digits /= TEN;
    exponent += 1;
  }
  return digits === 0n ? 0 : Math.max(0, -exponent);
}

/** A percentage (15, "0.57") as whole basis points, or null when it is not a whole number of them. */
export function percentToBasisPoints(percent: number | string): number | null {
  const decimal = decimalOf(percent);
  if (!decimal) return null;
  const basisPoints = scaledInteger(decimal, 2, true);
  if (basisPoints === null) return null;
  const asNumber = Number(basisPoints);
  return Number.isSafeInteger(asNumber) ? asNumber : null;
}
