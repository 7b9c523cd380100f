// Sales for posting tests: a request built from terse lines, and the checks every posting must pass
// whatever it sold (each inserted row carried by exactly one outbox event; nothing left behind on failure).
import { expect } from "vitest";
import type { Money } from "../../common/money";
import type { SaleLineRequest, SaleRequest } from "../repository/sale-request";
import type { Row, StatementDriver } from "../statement-driver";

export const SAR = (amount: number): Money => ({ amount, currency: "SAR" });

export function saleLine(
  more: Partial<Omit<SaleLineRequest, "unitPrice">> & { qty: number; unitPrice: number },
): SaleLineRequest {
  const { unitPrice, ...rest } = more;
  return {
    productUid: null,
    productName: "item",
    unitUid: null,
    unitName: null,
    costPrice: SAR(0),
    discount: SAR(0),
    ...rest,
    unitPrice: SAR(unitPrice),
  };
}

/** A cash sale of the lines, paid exactly. */
export function cashSale(lines: readonly SaleLineRequest[], more: Partial<SaleRequest> = {}): SaleRequest {
  const total = lines.reduce((sum, l) => sum + Math.round(l.unitPrice.amount * l.qty) - l.discount.amount, 0);
  return {
    lines,
    payments: [{ method: "cash", amount: SAR(total) }],
    currency: "SAR",
    discount: SAR(0),
    tax: SAR(0),
    soldAt: "2024-05-01T10:00:00.000Z",
    ...more,
  };
}

/** The synced tables a posting or a return writes. */
export const POSTED_TABLES = [
  "invoices",
  "invoice_items",
  "stock_movements",
  "invoice_payments",
  "stored_value_ledger",
  "vouchers",
  "loyalty_transactions",
  "returns",
  "return_items",
] as const;

/** Every row of the posted tables and meta, and every outbox event: what a failed posting must leave as it was. */
export async function snapshot(db: StatementDriver): Promise<Record<string, Row[]>> {
  const tables: Record<string, Row[]> = {};
  for (const table of [...POSTED_TABLES, "outbox", "meta", "coupons"]) {
    tables[table] = await db.all(`SELECT * FROM "${table}" ORDER BY 1`);
  }
  return tables;
}

/**
 * Each row of the posted tables has exactly one "insert" event, and its newest event (by seq) carries the
 * row as it is now (columns the payload leaves out are NULL); no other insert event was added. Rows in the
 * snapshot before are not the posting's.
 */
export async function expectEventsCarryRows(db: StatementDriver, before?: Record<string, Row[]>): Promise<void> {
  const events = await db.all<{ table_name: string; action: string; row_uid: string; payload: string }>(
    `SELECT "table_name", "action", "row_uid", "payload" FROM "outbox" ORDER BY "seq"`,
  );
  let rows = 0;
  for (const table of POSTED_TABLES) {
    const earlier = new Set((before?.[table] ?? []).map((row) => row.uid));
    for (const row of await db.all(`SELECT * FROM "${table}"`)) {
      if (earlier.has(row.uid)) continue;
      rows += 1;
      const own = events.filter((e) => e.table_name === table && e.row_uid === row.uid);
      expect(own.filter((e) => e.action === "insert"), `${table} ${String(row.uid)}`).toHaveLength(1);
      const payload = JSON.parse(own.at(-1)!.payload) as Row;
      for (const [column, value] of Object.entries(row)) expect(payload[column] ?? null, `${table}.${column}`).toEqual(value);
    }
  }
  expect(events.filter((e) => e.action === "insert")).toHaveLength(rows + (before?.outbox?.length ?? 0));
  const seqs = await db.all<{ seq: number }>(`SELECT "seq" FROM "outbox" ORDER BY "seq"`);
  expect(new Set(seqs.map((s) => s.seq)).size).toBe(seqs.length);
}
