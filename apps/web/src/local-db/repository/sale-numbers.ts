// Invoice and return numbers, made on the till offline: "{PREFIX}-{YYMMDD}-{NNNN}". They are made inside the
// posting transaction, after BEGIN IMMEDIATE, so no other writer can take the same number meanwhile.
import { readMeta } from "../meta";
import type { StatementDriver } from "../statement-driver";

export const LAST_INVOICE_NUMBER_KEY = "sales:last_invoice_number";

/** The device uid upper-cased and reduced to A–Z and 0–9, its last four kept; "POS" when nothing is left. */
export function devicePrefix(deviceUid: string): string {
  const kept = deviceUid.toUpperCase().replace(/[^A-Z0-9]/g, "").slice(-4);
  return kept === "" ? "POS" : kept;
}

/** The return prefix: "R" and the device prefix, at most six characters in all. */
export const returnPrefix = (deviceUid: string): string => `R${devicePrefix(deviceUid)}`.slice(0, 6);

/** YYMMDD of the local calendar day. */
export function numberDate(at: Date): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(at.getFullYear() % 100)}${two(at.getMonth() + 1)}${two(at.getDate())}`;
}

export const formatSaleNumber = (prefix: string, date: string, counter: number): string =>
  `${prefix}-${date}-${String(counter).padStart(4, "0")}`;

/** A stored number's parts, or null when it is not one this till could have made. */
export function parseSaleNumber(text: string): { prefix: string; date: string; counter: number } | null {
  const match = /^([A-Za-z0-9]{1,6})-(\d{2}(\d{2})(\d{2}))-(\d+)$/.exec(text);
  if (!match) return null;
  const month = Number(match[3]);
  const day = Number(match[4]);
  const counter = Number(match[5]);
  if (month < 1 || month > 12 || day < 1 || day > 31 || !Number.isSafeInteger(counter) || counter < 1) return null;
  return { prefix: match[1]!, date: match[2]!, counter };
}

/**
 * The largest counter, compared as a number, among this shop's numbers in the column with this prefix and
 * date; deleted rows count too, for the unique index keeps their numbers.
 */
async function largestCounter(
  tx: StatementDriver,
  table: "invoices" | "returns",
  column: "invoice_number" | "return_number",
  tenantId: string,
  stem: string,
): Promise<number> {
  const digits = `SUBSTR("${column}", ${stem.length + 1})`;
  const row = await tx.get<{ largest: unknown }>(
    `SELECT MAX(CAST(${digits} AS INTEGER)) AS "largest" FROM "${table}" ` +
      `WHERE "tenant_id" = ? AND "${column}" GLOB ? AND ${digits} <> '' AND ${digits} NOT GLOB '*[^0-9]*'`,
    // The prefix holds only A–Z and 0–9 and the date only digits: nothing in the stem is special to GLOB.
    [tenantId, `${stem}*`],
  );
  return counterOf(row?.largest ?? null);
}

function counterOf(value: unknown): number {
  if (value === null) return 0;
  if (typeof value !== "number" || !Number.isSafeInteger(value) || value < 0) {
    throw new RangeError(`a stored sale number has a counter this till cannot continue: ${String(value)}`);
  }
  return value;
}

/**
 * The next invoice number: the counter continues from the larger of the last number kept in meta (same
 * prefix and date) and the largest among the shop's invoices of that prefix and date, so neither a lost meta
 * write nor a file rebuilt from a snapshot reissues a number. The posting stores it in meta in the same
 * transaction.
 */
export async function nextInvoiceNumber(tx: StatementDriver, tenantId: string, deviceUid: string, at: Date): Promise<string> {
  const prefix = devicePrefix(deviceUid);
  const date = numberDate(at);
  // Two independent reads, sent together.
  const [stored, fromRows] = await Promise.all([
    readMeta(tx, LAST_INVOICE_NUMBER_KEY),
    largestCounter(tx, "invoices", "invoice_number", tenantId, `${prefix}-${date}-`),
  ]);
  const last = parseSaleNumber(stored ?? "");
  const fromMeta = last && last.prefix === prefix && last.date === date ? last.counter : 0;
  return formatSaleNumber(prefix, date, Math.max(fromMeta, fromRows) + 1);
}

/** The next return number: the largest existing one of this prefix and date plus one; a new date starts at 0001. */
export async function nextReturnNumber(tx: StatementDriver, tenantId: string, deviceUid: string, at: Date): Promise<string> {
  const prefix = returnPrefix(deviceUid);
  const date = numberDate(at);
  const largest = await largestCounter(tx, "returns", "return_number", tenantId, `${prefix}-${date}-`);
  return formatSaleNumber(prefix, date, largest + 1);
}
