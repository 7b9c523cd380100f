import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshShopDatabase, insertRows } from "../../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { todaySummary } from "./today-summary";

const SHOP = "shop-1";
const NOW = new Date(2024, 4, 1, 18);
const at = (hours: number, minutes = 0) => new Date(2024, 4, 1, hours, minutes).toISOString();

describe.skipIf(!(await replicaDoorsReady()))("home's figures of the shop's day", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("counts a partly returned sale less what was returned, and a voided or yesterday's sale not at all", async () => {
    const db = await freshShopDatabase(replicas);
    const invoice = (uid: string, total: number, soldAt: string, more: Record<string, unknown> = {}) =>
      ({ uid, invoice_number: uid, total, profit: total / 4, currency: "SAR", sold_at: soldAt, ...more });
    await insertRows(db, SHOP, "invoices", [
      invoice("early", 400, at(0, 30), { status: "partially_returned" }),
      invoice("whole", 200, at(12)),
      invoice("void", 900, at(13), { status: "voided" }),
      invoice("yesterday", 700, new Date(2024, 3, 30, 23, 30).toISOString()),
    ]);
    await insertRows(db, SHOP, "invoice_items", [{ uid: "it", invoice_uid: "early", qty: 4, unit_price: 100, cost_price: 75, total: 400 }]);
    await insertRows(db, SHOP, "returns", [{ uid: "r", invoice_uid: "early", return_number: "R1", total: 100, currency: "SAR", created_at: at(15) }]);
    await insertRows(db, SHOP, "return_items", [{ uid: "ri", return_uid: "r", invoice_item_uid: "it", qty: 1, amount: 100 }]);

    // 1.50 of profit sold, less the 0.25 of the unit returned.
    expect(await todaySummary(db, SHOP, { tax: { ratePercent: 0, inclusive: false } }, NOW)).toEqual({ salesMinor: 500, invoiceCount: 2, profitMinor: 125 });
  });
});
