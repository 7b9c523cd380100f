// A small shop for purchasing and stock tests: a product with units, a supplier, stock on hand,
// and the checks that a refused operation left nothing behind.
import { expect } from "vitest";
import type { Row, StatementDriver } from "../statement-driver";
import { insertRows, NOW } from "./shop-fixture";

export const SHOP = "shop-1";

let ids = 0;
/** Ids that sort in the order they are made. */
export const nextId = (): string => `id-${String(++ids).padStart(8, "0")}`;

export const context = (more: Record<string, unknown> = {}) => ({
  tenantId: SHOP,
  deviceId: "till-1",
  staffUid: "staff-1",
  currency: "SAR" as const,
  now: () => new Date(NOW),
  newId: nextId,
  ...more,
});

/** A product "p1" costing costPrice with a base unit and a box of 12, and qty on hand through one movement. */
export async function seedProduct(
  db: StatementDriver,
  { uid = "p1", costPrice = 500, onHand = 0, kind = "standard", barcode = null as string | null, category = null as string | null } = {},
): Promise<void> {
  await insertRows(db, SHOP, "products", [
    { uid, name_ar: `منتج ${uid}`, name_en: `Product ${uid}`, cost_price: costPrice, kind, barcode, category_uid: category },
  ]);
  await insertRows(db, SHOP, "product_units", [
    { uid: `${uid}-base`, product_uid: uid, unit_name: "piece", conversion_factor: 1, is_base_unit: 1, price_cost: costPrice },
    { uid: `${uid}-box`, product_uid: uid, unit_name: "box", conversion_factor: 12, price_cost: costPrice * 12, barcode: barcode ? `${barcode}12` : null },
  ]);
  if (onHand !== 0) {
    await insertRows(db, SHOP, "stock_movements", [
      { uid: `${uid}-opening`, product_uid: uid, qty_delta: onHand, reason: "opening", created_at: "2024-04-01T00:00:00.000Z" },
    ]);
  }
}

/** The tables purchasing and stock write, with the outbox: what a refused operation must leave as it was. */
const WRITTEN = [
  "suppliers",
  "purchase_orders",
  "purchase_order_items",
  "purchase_receipts",
  "purchase_receipt_items",
  "supplier_returns",
  "supplier_return_items",
  "product_batches",
  "stock_movements",
  "vouchers",
  "products",
  "product_units",
  "stocktakes",
  "stocktake_items",
  "outbox",
];

export async function snapshot(db: StatementDriver): Promise<Record<string, Row[]>> {
  const tables: Record<string, Row[]> = {};
  for (const table of WRITTEN) tables[table] = await db.all(`SELECT * FROM "${table}" ORDER BY "uid"`);
  return tables;
}

/** Every row written since the snapshot has one insert or update event carrying it as it now is. */
export async function expectEventsCarryRows(db: StatementDriver, before: Record<string, Row[]>): Promise<void> {
  const events = await db.all<{ table_name: string; row_uid: string; payload: string }>(
    `SELECT "table_name", "row_uid", "payload" FROM "outbox" ORDER BY "seq"`,
  );
  for (const table of WRITTEN.filter((t) => t !== "outbox")) {
    const earlier = new Map((before[table] ?? []).map((row) => [row.uid, JSON.stringify(row)]));
    for (const row of await db.all(`SELECT * FROM "${table}"`)) {
      if (earlier.get(row.uid) === JSON.stringify(row)) continue;
      const own = events.filter((e) => e.table_name === table && e.row_uid === row.uid);
      expect(own.length, `${table} ${String(row.uid)} has an event`).toBeGreaterThan(0);
      const payload = JSON.parse(own.at(-1)!.payload) as Row;
      for (const [column, value] of Object.entries(row)) expect(payload[column] ?? null, `${table}.${column}`).toEqual(value);
    }
  }
}
