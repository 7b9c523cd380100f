// Rows of the shop database arrive from other tills through sync, so selling checks each one as it reads it: a
// row whose values cannot be priced is set aside with its reason, and selling goes on with the others.
import type { Row } from "../local-db/statement-driver";

export type RowKind = "offer" | "coupon" | "unit" | "product" | "loyalty";

/** A row set aside, and why. */
export interface ImpairedRow {
  readonly kind: RowKind;
  readonly uid: string;
  readonly reason: string;
}

export type RowReading<T> =
  | { readonly ok: true; readonly value: T }
  | { readonly ok: false; readonly impaired: ImpairedRow };

/** The values read, and the rows that were set aside. */
export interface Readings<T> {
  readonly values: T[];
  readonly impaired: ImpairedRow[];
}

export interface Fields {
  text(column: string): string;
  optionalText(column: string): string | null;
  /** A safe integer at least `minimum`. */
  whole(column: string, minimum?: number): number;
  optionalWhole(column: string, minimum?: number): number | null;
  /** A finite number no larger than `most`. */
  finite(column: string, most?: number): number;
  /** 1 is true; anything else false. */
  flag(column: string): boolean;
}

const shown = (value: unknown): string => (typeof value === "string" ? JSON.stringify(value) : String(value));

/** Reads one row through its fields; the first value that does not fit sets the row aside. */
export function readRow<T>(kind: RowKind, row: Row, read: (fields: Fields) => T): RowReading<T> {
  let reason: string | null = null;
  const refuse = <V>(column: string, what: string, fallback: V): V => {
    reason ??= `${column} must be ${what}, got ${shown(row[column])}`;
    return fallback;
  };
  const isWhole = (value: unknown, minimum: number): value is number =>
    Number.isSafeInteger(value) && (value as number) >= minimum;
  const wholeText = (minimum: number) =>
    minimum === Number.MIN_SAFE_INTEGER ? "a whole number" : `a whole number >= ${minimum}`;

  const fields: Fields = {
    text: (column) => {
      const value = row[column];
      return typeof value === "string" ? value : refuse(column, "text", "");
    },
    optionalText: (column) => {
      const value = row[column];
      if (value === null || value === undefined) return null;
      return typeof value === "string" ? value : refuse(column, "text", null);
    },
    whole: (column, minimum = Number.MIN_SAFE_INTEGER) => {
      const value = row[column];
      return isWhole(value, minimum) ? value : refuse(column, wholeText(minimum), 0);
    },
    optionalWhole: (column, minimum = Number.MIN_SAFE_INTEGER) => {
      const value = row[column];
      if (value === null || value === undefined) return null;
      return isWhole(value, minimum) ? value : refuse(column, wholeText(minimum), null);
    },
    finite: (column, most = Number.MAX_VALUE) => {
      const value = row[column];
      if (typeof value === "number" && Number.isFinite(value) && value <= most) return value;
      return refuse(column, most === Number.MAX_VALUE ? "a finite number" : `a finite number <= ${most}`, 0);
    },
    flag: (column) => row[column] === 1,
  };
  const value = read(fields);
  if (reason === null) return { ok: true, value };
  return { ok: false, impaired: { kind, uid: typeof row.uid === "string" ? row.uid : shown(row.uid), reason } };
}

/** Splits readings into the values and the rows set aside. */
export function gather<T>(readings: readonly RowReading<T>[]): Readings<T> {
  const values: T[] = [];
  const impaired: ImpairedRow[] = [];
  for (const reading of readings) {
    if (reading.ok) values.push(reading.value);
    else impaired.push(reading.impaired);
  }
  return { values, impaired };
}
