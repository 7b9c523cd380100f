// Settling a restaurant table order against the sales made from it: what each sale sold is taken off
// the lines that were sent to the till, the sale joins the order's settled list, and an order with no
// line left closes and frees its table. Every till runs it for the sales it holds, so a ticket paid on
// another till closes here as well.
import { roundQuantity } from "../../common/quantity";
import { newUlid } from "../../common/ulid";
import { money, multiplyMoney, type Currency } from "../../sales/money";
import type { Row, StatementDriver } from "../statement-driver";
import { WriteList, type RowValues } from "./write-list";

/** "none": there was no sale left to settle; otherwise whether the order is still "open" or was "closed". */
export type SettleAnswer = "none" | "open" | "closed";

/** One sold item of a sale linked to the order. */
export interface SoldItem {
  productUid: string | null;
  unitUid: string | null;
  productName: string;
  qty: number;
}

export interface LinkedSale {
  uid: string;
  currency: Currency;
  items: readonly SoldItem[];
}

type Entry = Record<string, unknown>;

/** How many settled sales each line remembers. */
export const SETTLED_KEPT = 32;

const text = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);
const count = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0);

/** A line as the restaurant reads it; any other entry (a removal mark above all) is kept as it is. */
const isLine = (entry: Entry): boolean =>
  text(entry.id) !== null && typeof entry.productName === "string" && count(entry.qty) > 0 && Number.isSafeInteger(entry.unitPrice);

/** The entries of an order's `items`: a list, or one wrapped as {version, lines}; anything else holds none. */
function readEntries(items: unknown): { entries: Entry[]; wrap: (entries: Entry[]) => unknown } {
  let value: unknown;
  try {
    value = typeof items === "string" && items !== "" ? JSON.parse(items) : [];
  } catch {
    value = [];
  }
  const isObject = (v: unknown): v is Entry => typeof v === "object" && v !== null && !Array.isArray(v);
  if (isObject(value) && Array.isArray(value.lines)) {
    const wrapper = value;
    return { entries: value.lines.filter(isObject), wrap: (entries) => ({ ...wrapper, lines: entries }) };
  }
  return { entries: Array.isArray(value) ? value.filter(isObject) : [], wrap: (entries) => entries };
}

// A line with a product matches by product and unit; one without, by its name.
function sells(line: Entry, item: SoldItem): boolean {
  const product = text(line.productUid);
  if (product === null) return item.productName === line.productName;
  return item.productUid === product && item.unitUid === text(line.unitUid);
}

export interface SettledLines {
  /** The sales settled now, in the order given. */
  settled: string[];
  entries: Entry[];
  linesLeft: number;
}

/**
 * Takes what the sales not settled yet sold off the lines at the till, item by item, each match taking
 * at most what of the line is still there. Every line left remembers the sales settled, so the order's
 * settled list lives as long as one of its lines does.
 */
export function settleLines(entries: readonly Entry[], sales: readonly LinkedSale[], now: string): SettledLines {
  const known = new Set(entries.flatMap((entry) => (isLine(entry) && Array.isArray(entry.settledBy) ? entry.settledBy : [])));
  const pending = sales.filter((sale) => !known.has(sale.uid));
  if (pending.length === 0) return { settled: [], entries: [...entries], linesLeft: entries.filter(isLine).length };

  const lines = entries.map((entry) => ({ entry: { ...entry }, line: isLine(entry), taken: false }));
  for (const item of pending.flatMap((sale) => sale.items)) {
    let left = item.qty;
    for (const held of lines) {
      const atTill = count(held.entry.atRegisterQty);
      if (left <= 0) break;
      if (!held.line || atTill === 0 || !sells(held.entry, item)) continue;
      const taken = Math.min(left, atTill);
      held.entry.qty = roundQuantity(count(held.entry.qty) - taken);
      held.entry.atRegisterQty = roundQuantity(atTill - taken);
      held.taken = true;
      left = roundQuantity(left - taken);
    }
  }

  const currency = pending[0]!.currency;
  const settled = pending.map((sale) => sale.uid);
  const out = lines.map(({ entry, line, taken }): Entry => {
    if (!line) return entry;
    // A line whose quantity ran out leaves by its removal mark, so another till's older copy cannot bring it back.
    if (count(entry.qty) === 0) return { id: entry.id, removedAt: now };
    const settledBy = [...(Array.isArray(entry.settledBy) ? entry.settledBy : []), ...settled].slice(-SETTLED_KEPT);
    const amount = taken ? multiplyMoney(money(entry.unitPrice as number, currency), entry.qty as number).amount : entry.amount;
    return { ...entry, amount, settledBy };
  });
  return { settled, entries: out, linesLeft: out.filter(isLine).length };
}

/** A sold item read back from the shop database; one that cannot be matched is left out. */
function soldItem(row: Row): SoldItem | null {
  const qty = count(row.qty);
  if (qty === 0 || typeof row.product_name !== "string") return null;
  return { productUid: text(row.product_uid), unitUid: text(row.unit_uid), productName: row.product_name, qty };
}

/** A line's amount as stored, or its price times its quantity when it carries none. */
const lineAmount = (line: Entry, currency: Currency): number =>
  Number.isSafeInteger(line.amount) ? (line.amount as number) : multiplyMoney(money(line.unitPrice as number, currency), line.qty as number).amount;

const isCurrency = (value: unknown): value is Currency => value === "SAR" || value === "EGP";

export interface SettleContext {
  tenantId: string;
  now?: () => Date;
  newId?: () => string;
}

/** Settles one open order against its linked sales, inside the caller's transaction. */
export async function settlePendingSalesOf(tx: StatementDriver, context: SettleContext, orderUid: string): Promise<SettleAnswer> {
  const { tenantId } = context;
  const order = await tx.get(
    `SELECT * FROM "table_orders" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL AND "status" <> 'closed'`,
    [tenantId, orderUid],
  );
  if (!order) return "none";
  const invoices = await tx.all<{ uid: string; currency: unknown }>(
    `SELECT "uid", "currency" FROM "invoices" WHERE "tenant_id" = ? AND "table_order_uid" = ? AND "deleted_at" IS NULL ` +
      `ORDER BY "sold_at", "uid"`,
    [tenantId, orderUid],
  );
  if (invoices.length === 0) return "none";
  const items = await tx.all(
    `SELECT "invoice_uid", "product_uid", "unit_uid", "product_name", "qty" FROM "invoice_items" ` +
      `WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "invoice_uid" IN (${invoices.map(() => "?").join(", ")}) ` +
      `ORDER BY "created_at", "uid"`,
    [tenantId, ...invoices.map((invoice) => invoice.uid)],
  );
  const sales: LinkedSale[] = invoices.map((invoice) => ({
    uid: invoice.uid,
    currency: isCurrency(invoice.currency) ? invoice.currency : "SAR",
    items: items.filter((row) => row.invoice_uid === invoice.uid).flatMap((row) => soldItem(row) ?? []),
  }));

  const now = (context.now ?? (() => new Date()))().toISOString();
  const { entries, wrap } = readEntries(order.items);
  const result = settleLines(entries, sales, now);
  if (result.settled.length === 0) return "none";

  const writes = new WriteList(context.newId ?? (() => newUlid()), now);
  const total = result.entries.filter(isLine).reduce((sum, line) => sum + lineAmount(line, sales[0]!.currency), 0);
  const closed = result.linesLeft === 0;
  const set = {
    items: JSON.stringify(wrap(result.entries)),
    subtotal: total,
    total,
    ...(closed ? { status: "closed", closed_at: now } : {}),
    updated_at: now,
  };
  writes.update("table_orders", tenantId, orderUid, set, { ...(order as RowValues), ...set });
  const tableUid = text(order.table_uid);
  if (closed && tableUid !== null) {
    // Another order opened on the table since keeps it occupied.
    const [table, others] = await Promise.all([
      tx.get(`SELECT * FROM "restaurant_tables" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [tenantId, tableUid]),
      tx.get<{ n: number }>(
        `SELECT COUNT(*) AS "n" FROM "table_orders" WHERE "tenant_id" = ? AND "table_uid" = ? AND "uid" <> ? ` +
          `AND "deleted_at" IS NULL AND "status" <> 'closed'`,
        [tenantId, tableUid, orderUid],
      ),
    ]);
    if (table && Number(others?.n ?? 0) === 0 && table.status !== "available") {
      const freed = { status: "available", updated_at: now };
      writes.update("restaurant_tables", tenantId, tableUid, freed, { ...(table as RowValues), ...freed });
    }
  }
  await writes.send(tx);
  return closed ? "closed" : "open";
}
