import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { StatementDriver } from "../statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { freshShopDatabase, insertRows, NOW } from "../testing/shop-fixture";
import { createShopRepository, type ShopRepository } from "./shop-repository";

const SHOP = "shop-1";
const GONE = { deleted_at: "2024-05-02T00:00:00Z" };

describe.skipIf(!(await replicaDoorsReady()))("catalogue, sales and device-local reads through the real doors", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  let repo: ShopRepository;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeAll(async () => {
    db = await freshShopDatabase(replicas);
    repo = createShopRepository(db, { tenantId: SHOP, deviceId: "DEVICE0000000000000000000A" });
  });

  const uids = (rows: { uid?: unknown }[]) => rows.map((row) => row.uid);

  it("lists live categories by their order, then name, the inactive ones only when asked", async () => {
    await insertRows(db, SHOP, "categories", [
      { uid: "c-b", name_ar: "ب", sort_order: 1 },
      { uid: "c-a", name_ar: "أ", sort_order: 1 },
      { uid: "c-first", name_ar: "ي", sort_order: 0 },
      { uid: "c-off", name_ar: "ت", sort_order: 1, is_active: 0 },
      { uid: "c-gone", name_ar: "ث", ...GONE },
    ]);
    await insertRows(db, "shop-2", "categories", [{ uid: "c-foreign", name_ar: "ج" }]);
    expect(uids(await repo.listCategories())).toEqual(["c-first", "c-a", "c-b"]);
    expect(uids(await repo.listCategories({ includeInactive: true }))).toEqual(["c-first", "c-a", "c-b", "c-off"]);
  });

  it("reads a live product and its live units by conversion factor", async () => {
    await insertRows(db, SHOP, "products", [{ uid: "p" }, { uid: "p-gone", ...GONE }]);
    await insertRows(db, SHOP, "product_units", [
      { uid: "u-carton", product_uid: "p", conversion_factor: 24 },
      { uid: "u-piece", product_uid: "p", conversion_factor: 1 },
      { uid: "u-gone", product_uid: "p", conversion_factor: 6, ...GONE },
    ]);
    expect(await repo.getProduct("p")).toMatchObject({ uid: "p", name_ar: "name_ar-p", kind: "standard" });
    expect(await repo.getProduct("p-gone")).toBeNull();
    expect(uids(await repo.listProductUnits("p"))).toEqual(["u-piece", "u-carton"]);
  });

  it("lists recent invoices newest first, and an invoice's lines by uid", async () => {
    await insertRows(db, SHOP, "invoices", [
      { uid: "i-1", sold_at: "2024-05-01T09:00:00Z", currency: "SAR" },
      { uid: "i-3", sold_at: "2024-05-01T10:00:00Z", currency: "SAR" },
      { uid: "i-2", sold_at: "2024-05-01T10:00:00Z", currency: "SAR" },
      { uid: "i-gone", sold_at: "2024-05-02T10:00:00Z", currency: "SAR", ...GONE },
    ]);
    await insertRows(db, SHOP, "invoice_items", [
      { uid: "l-2", invoice_uid: "i-1", qty: 1, unit_price: 100, total: 100 },
      { uid: "l-1", invoice_uid: "i-1", qty: 2, unit_price: 50, total: 100 },
      { uid: "l-gone", invoice_uid: "i-1", qty: 1, unit_price: 1, total: 1, ...GONE },
    ]);
    await insertRows(db, SHOP, "invoice_payments", [{ uid: "pay-1", invoice_uid: "i-1", method: "cash", amount: 200 }]);
    expect(uids(await repo.listRecentInvoices())).toEqual(["i-3", "i-2", "i-1"]);
    expect(uids(await repo.listRecentInvoices(1))).toEqual(["i-3"]);
    expect(uids(await repo.listInvoiceItems("i-1"))).toEqual(["l-1", "l-2"]);
    expect(uids(await repo.listInvoicePayments("i-1"))).toEqual(["pay-1"]);
  });

  it("corrects coupon counts from the live invoices that carry them", async () => {
    await insertRows(db, SHOP, "coupons", [
      { uid: "k-right", value: 10, used_count: 1 },
      { uid: "k-high", value: 10, used_count: 5 },
      { uid: "k-unused", value: 10, used_count: 2 },
      { uid: "k-gone", value: 10, used_count: 9, ...GONE },
    ]);
    await insertRows(db, SHOP, "invoices", [
      { uid: "ki-1", sold_at: NOW, currency: "SAR", coupon_uid: "k-right" },
      { uid: "ki-2", sold_at: NOW, currency: "SAR", coupon_uid: "k-high" },
      { uid: "ki-3", sold_at: NOW, currency: "SAR", coupon_uid: "k-high", ...GONE },
    ]);
    const counts = async () => {
      const rows = await db.all<{ uid: string; used_count: number }>(`SELECT "uid", "used_count" FROM "coupons"`);
      return Object.fromEntries(rows.map((row) => [row.uid, row.used_count]));
    };
    expect(await repo.recountCouponRedemptions([])).toBe(0);
    expect(await repo.recountCouponRedemptions(["k-high"])).toBe(1);
    expect(await repo.recountCouponRedemptions()).toBe(1);
    expect(await counts()).toEqual({ "k-gone": 9, "k-high": 1, "k-right": 1, "k-unused": 0 });
    expect(await repo.countOutbox()).toBe(0);
  });

  it("keeps meta values and the outbox in order", async () => {
    expect(await repo.getMeta("sync_cursor")).toBeNull();
    await repo.setMeta("sync_cursor", "a");
    await repo.setMeta("sync_cursor", "b");
    expect(await repo.getMeta("sync_cursor")).toBe("b");

    const event = (uid: string, seq: number | null) => ({
      uid,
      table_name: "products",
      action: "update",
      row_uid: "p",
      payload: "{}",
      created_at: NOW,
      seq,
    });
    await insertRows(db, SHOP, "outbox", [event("e-3", 2), event("e-1", 1), event("e-2", 2), event("e-0", null)]);
    expect(uids(await repo.listOutbox())).toEqual(["e-0", "e-1", "e-2", "e-3"]);
    expect(uids(await repo.listOutbox(2))).toEqual(["e-0", "e-1"]);
    expect(await repo.countOutbox()).toBe(4);
    expect(await repo.clearOutbox([])).toBe(0);
    expect(await repo.clearOutbox(["e-1", "e-3", "e-missing"])).toBe(2);
    expect(uids(await repo.listOutbox())).toEqual(["e-0", "e-2"]);
  });
});
