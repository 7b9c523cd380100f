// A shop database with recorded invoices for the e-invoicing tests.
import type { ReplicaDoors } from "../../testing/replica-doors";
import type { Row, StatementDriver } from "../../local-db/statement-driver";
import { freshShopDatabase, insertRows } from "../../local-db/testing/shop-fixture";

export const SHOP = "shop-1";
export const DEVICE = "DEV0000000000000000000AB12";

export async function zatcaShop(replicas: ReplicaDoors, tables: Record<string, Row[]> = {}): Promise<StatementDriver> {
  const db = await freshShopDatabase(replicas);
  for (const [table, rows] of Object.entries(tables)) await insertRows(db, SHOP, table, rows);
  return db;
}

export const invoiceRow = (uid: string, more: Row = {}): Row => ({
  uid,
  invoice_number: `AB12-240501-${uid}`,
  currency: "SAR",
  status: "completed",
  sold_at: "2024-05-01T10:00:00.000Z",
  device_uid: DEVICE,
  subtotal: 11500,
  total: 11500,
  ...more,
});
