// Money of the till: integer minor units with their currency, and the arithmetic that keeps them exact.
import { decimalOf, decimalPlaces, percentToBasisPoints, scaledInteger } from "./decimal";

/**
 * Misuse of the selling arithmetic (mixed currencies, fractional minor units, bad rates).
 * The screen never posts such a cart.
 */
export class PricingError extends Error {
  override readonly name = "PricingError";
}

export type Currency = "EGP" | "SAR";

/** Both currencies are kept in hundredths. */
export const MINOR_UNITS_PER_UNIT = 100;

/** An integer count of minor units; no stored amount is ever a float. */
export interface Money {
  readonly amount: number;
  readonly currency: Currency;
}

/** Beyond 2^53 a double no longer holds every integer: 2^53 + 1 would silently read 2^53. */
export function money(amount: number, currency: Currency): Money {
  if (!Number.isSafeInteger(amount)) throw new PricingError(`money amount must be integer minor units, got ${amount}`);
  return { amount: amount || 0, currency };
}

export function zero(currency: Currency): Money {
  return money(0, currency);
}

export function assertSameCurrency(a: Currency, b: Currency): void {
  if (a !== b) throw new PricingError(`currency mismatch: ${a} vs ${b}`);
}

export function addMoney(a: Money, b: Money): Money {
  assertSameCurrency(a.currency, b.currency);
  return money(a.amount + b.amount, a.currency);
}

export function subtractMoney(a: Money, b: Money): Money {
  assertSameCurrency(a.currency, b.currency);
  return money(a.amount - b.amount, a.currency);
}

export function sumMoney(amounts: readonly Money[], currency: Currency): Money {
  return amounts.reduce(addMoney, zero(currency));
}

export function roundHalfAwayFromZero(value: number): number {
  return Math.sign(value) * Math.round(Math.abs(value)) || 0;
}

/**
 * round(a × n / d), half away from zero; exact whenever a, n and d are integers (d safe and above zero), even
 * when a × n itself leaves the safe range. A result outside it is refused where it becomes money.
 */
export function scaledRound(a: number, n: number, d: number): number {
  const product = a * n;
  if (!(Number.isInteger(a) && Number.isInteger(n) && Number.isSafeInteger(d) && d > 0)) {
    return roundHalfAwayFromZero(product / d);
  }
  if (Number.isSafeInteger(product)) {
    const magnitude = Math.abs(product);
    const quotient = Math.floor(magnitude / d);
    const remainder = magnitude - quotient * d;
    return Math.sign(product) * (2 * remainder >= d ? quotient + 1 : quotient) || 0;
  }
  const exact = BigInt(a) * BigInt(n);
  const magnitude = exact < 0n ? -exact : exact;
  const divisor = BigInt(d);
  const quotient = magnitude / divisor;
  const rounded = 2n * (magnitude % divisor) >= divisor ? quotient + 1n : quotient;
  return Number(exact < 0n ? -rounded : rounded);
}

/** Quantities of up to six decimals act as exact fractions, so 333 × 2.5 is 833 and not a float's guess. */
const EXACT_QTY_PLACES = 6;

export function multiplyMoney(price: Money, qty: number): Money {
  const decimal = decimalOf(qty);
  if (!decimal) throw new PricingError(`multiplyMoney quantity must be finite, got ${qty}`);
  const places = decimalPlaces(decimal);
  if (places <= EXACT_QTY_PLACES) {
    const numerator = Number(scaledInteger(decimal, places));
    return money(scaledRound(price.amount, numerator, 10 ** places), price.currency);
  }
  return money(roundHalfAwayFromZero(price.amount * qty), price.currency);
}

export const BASIS_POINTS_PER_WHOLE = 10_000;

export function multiplyBasisPoints(base: Money, basisPoints: number): Money {
  return money(scaledRound(base.amount, basisPoints, BASIS_POINTS_PER_WHOLE), base.currency);
}

export function multiplyPercent(base: Money, percent: number): Money {
  const basisPoints = percentToBasisPoints(percent);
  if (basisPoints !== null) return multiplyBasisPoints(base, basisPoints);
  return money(roundHalfAwayFromZero((base.amount * percent) / 100), base.currency);
}

/** base × n / d, rounded; d must be finite and above zero. */
export function ratioOfMoney(base: Money, n: number, d: number): Money {
  if (!Number.isFinite(d) || d <= 0) throw new PricingError(`ratio denominator must be finite and > 0, got ${d}`);
  return money(scaledRound(base.amount, n, d), base.currency);
}

/** The net part of a tax-inclusive amount at rate percent: gross × 100 / (100 + p). */
export function netOfInclusive(gross: Money, percent: number): Money {
  if (percent === 0) return gross;
  const basisPoints = percentToBasisPoints(percent);
  if (basisPoints !== null) {
    return ratioOfMoney(gross, BASIS_POINTS_PER_WHOLE, BASIS_POINTS_PER_WHOLE + basisPoints);
  }
  return ratioOfMoney(gross, 100, 100 + percent);
}
