// The selling screen's reads and the open cart's place in meta, through the real doors.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { emptyCart } from "./cart";
import { createLineIds } from "./line-ids";
import { addQuickItem } from "./line-operations";
import { money } from "../common/money";
import { loadOpenCart, OPEN_CART_KEY, saveOpenCart } from "./open-cart-store";
import {
  loadCoupons,
  loadPointsHeld,
  loadProductUnits,
  loadPromotionRules,
  loadScannedProduct,
  loadShopSettings,
} from "./selling-reads";
import { SELLABLE_COLUMNS } from "./sellable-product";
import { AT, insert, SHOP, shopDatabase } from "./testing/shop-database";

const ready = await replicaDoorsReady();
const OTHER_SHOP = "01JOTHERSHOP00000000000000";
const DELETED = { deleted_at: AT };

describe.skipIf(!ready)("selling reads", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    db = await shopDatabase(replicas);
  });
  afterAll(() => replicas.close());

  it("reads the shop's settings over its country's defaults, and nothing without a country", async () => {
    expect(await loadShopSettings(db, SHOP, null)).toBeNull();
    expect(await loadShopSettings(db, SHOP, "AE")).toBeNull();
    await insert(db, "store_settings", [
      { uid: "s1", key: "store.tax_inclusive", value: "TRUE" },
      { uid: "s2", key: "loyalty.enabled", value: "1" },
      { uid: "s3", key: "loyalty.point_value", value: "0" },
      { uid: "s4", key: "store.tax_rate_percent", value: "5", ...DELETED },
      { uid: "s5", key: "store.currency", value: "SAR", tenant_id: OTHER_SHOP },
    ]);
    expect(await loadShopSettings(db, SHOP, "EG")).toEqual({
      country: "EG",
      currency: "EGP",
      tax: { ratePercent: 14, inclusive: true },
      taxHistory: [],
      loyalty: { enabled: true, minorUnitsPerPoint: 100, pointValue: 1, minRedeemPoints: 0 },
      donation: null,
    });
  });

  it("reads a product's live units", async () => {
    await insert(db, "product_units", [
      { uid: "u-piece", product_uid: "tea", unit_name: "piece", price_retail: 500, is_base_unit: 1 },
      { uid: "u-box", product_uid: "tea", unit_name: "box", conversion_factor: 0, price_retail: 5500, price_cost: 4000 },
      { uid: "u-old", product_uid: "tea", unit_name: "old", ...DELETED },
      { uid: "u-coffee", product_uid: "coffee", unit_name: "piece" },
      { uid: "u-minus", product_uid: "tea", unit_name: "minus", price_retail: -500 },
    ]);
    const units = await loadProductUnits(db, SHOP, "tea", "EGP");
    expect(units.values.map((u) => [u.uid, u.conversionFactor, u.priceCost?.amount ?? null])).toEqual([
      ["u-box", 1, 4000],
      ["u-piece", 1, null],
    ]);
    expect(units.impaired).toEqual([
      { kind: "unit", uid: "u-minus", reason: "price_retail must be a whole number >= 0, got -500" },
    ]);
  });

  describe("a scanned code's product with its units, in one statement", () => {
    beforeAll(async () => {
      const product = (uid: string, barcode: string, extra: Record<string, string | number> = {}) => ({ uid, name_ar: uid, barcode, ...extra });
      await insert(db, "products", [
        product("rice", "6280000000101"),
        product("oil", "6280000000201"),
        product("bare", "6280000000301"),
        product("shelved", "6280000000401", { is_active: 0 }),
        product("removed", "6280000000501", DELETED),
        product("abroad", "6280000000601", { tenant_id: OTHER_SHOP }),
      ]);
      const unit = (uid: string, product_uid: string, extra: Record<string, string | number> = {}) => ({ uid, product_uid, unit_name: uid, price_retail: 100, ...extra });
      await insert(db, "product_units", [
        unit("rice-sack", "rice", { barcode: "6280000000109", price_retail: 9000 }),
        unit("rice-kg", "rice", { is_base_unit: 1 }),
        unit("rice-old", "rice", DELETED),
        unit("rice-abroad", "rice", { tenant_id: OTHER_SHOP }),
        unit("rice-minus", "rice", { price_retail: -1 }),
        // A unit's barcode that is also a product's: the product's own barcode leads.
        unit("oil-crate", "oil", { barcode: "6280000000101" }),
        unit("shelved-piece", "shelved", { barcode: "6280000000409" }),
      ]);
    });

    it.each([
      ["a product's own barcode", "6280000000101", "rice", null, ["rice-kg", "rice-sack"]],
      ["a unit's barcode", "6280000000109", "rice", "rice-sack", ["rice-kg", "rice-sack"]],
      ["a product without live units", "6280000000301", "bare", null, []],
      ["a shelved product's unit", "6280000000409", null, null, null],
      ["a shelved product", "6280000000401", null, null, null],
      ["a deleted product", "6280000000501", null, null, null],
      ["another shop's product", "6280000000601", null, null, null],
      ["a code nobody holds", "6280000000999", null, null, null],
    ])("%s", async (_, code, productUid, matchedUnitUid, unitUids) => {
      const found = await loadScannedProduct(db, SHOP, code, "SAR");
      if (productUid === null) return expect(found).toBeNull();
      expect(found?.product).toMatchObject({ uid: productUid, name_ar: productUid });
      expect(Object.keys(found!.product).sort()).toEqual([...SELLABLE_COLUMNS].sort());
      expect(Object.keys(found!.product).filter((key) => key.startsWith("unit:") || key === "matched_unit_uid")).toEqual([]);
      expect(found?.matchedUnitUid).toBe(matchedUnitUid);
      expect(found?.units.values.map((u) => u.uid)).toEqual(unitUids);
    });

    it("sets aside a unit that cannot be priced and keeps the others", async () => {
      const found = await loadScannedProduct(db, SHOP, "6280000000101", "SAR");
      expect(found?.units.impaired).toEqual([
        { kind: "unit", uid: "rice-minus", reason: "price_retail must be a whole number >= 0, got -1" },
      ]);
      expect(found?.units.values.find((u) => u.uid === "rice-sack")?.priceRetail).toEqual(money(9000, "SAR"));
    });
  });

  it("reads the live offers in uid order and every coupon not deleted", async () => {
    const offer = { name_ar: "عرض", value: 1000 };
    await insert(db, "discounts", [
      { uid: "r2", ...offer },
      { uid: "r1", ...offer, type: "fixed", applies_to: "product", target_uid: "tea" },
      { uid: "r3", ...offer, is_active: 0 },
      { uid: "r4", ...offer, ...DELETED },
      { uid: "r5", ...offer, tenant_id: OTHER_SHOP },
      { uid: "r6", ...offer, type: "fixed", value: 150.5 },
      { uid: "r7", ...offer, value: 1250.5 },
      { uid: "r8", ...offer, type: "fixed", value: -100 },
    ]);
    await insert(db, "coupons", [
      { uid: "c1", code: "SAVE10", value: 1000 },
      { uid: "c2", code: "OLD", value: 1000, is_active: 0 },
      { uid: "c3", code: "GONE", value: 1000, ...DELETED },
      { uid: "c4", code: "HALF", value: 0.5 },
    ]);
    const rules = await loadPromotionRules(db, SHOP);
    expect(rules.values.map((r) => [r.uid, r.type, r.appliesTo])).toEqual([
      ["r1", "fixed", "product"],
      ["r2", "percentage", "all"],
    ]);
    expect(rules.impaired.map((r) => [r.uid, r.reason])).toEqual([
      ["r6", "value must be a whole number >= 0, got 150.5"],
      ["r7", "value must be a whole number >= 0, got 1250.5"],
      ["r8", "value must be a whole number >= 0, got -100"],
    ]);
    const coupons = await loadCoupons(db, SHOP);
    expect(coupons.values.map((c) => [c.code, c.isActive])).toEqual([
      ["SAVE10", true],
      ["OLD", false],
    ]);
    expect(coupons.impaired.map((c) => [c.kind, c.uid])).toEqual([["coupon", "c4"]]);
  });

  it("sums a customer's points from the ledger", async () => {
    const entry = { reason: "sale" };
    await insert(db, "loyalty_transactions", [
      { uid: "l1", customer_uid: "sara", points_delta: 40, ...entry },
      { uid: "l2", customer_uid: "sara", points_delta: -15, ...entry },
      { uid: "l3", customer_uid: "omar", points_delta: 99, ...entry },
      { uid: "l4", customer_uid: "sara", points_delta: 99, ...entry, tenant_id: OTHER_SHOP },
      { uid: "l5", customer_uid: "omar", points_delta: 0.5, ...entry },
    ]);
    expect(await loadPointsHeld(db, SHOP, "sara")).toEqual({ points: 25, impaired: [] });
    expect(await loadPointsHeld(db, SHOP, "nobody")).toEqual({ points: 0, impaired: [] });
    expect(await loadPointsHeld(db, SHOP, "omar")).toEqual({
      points: null,
      impaired: [{ kind: "loyalty", uid: "l5", reason: "points_delta must be a whole number, got 0.5" }],
    });
  });

  it("keeps the open cart in meta and removes it when the cart empties", async () => {
    const ids = createLineIds();
    const cart = addQuickItem(emptyCart("SAR"), "خدمة", money(700, "SAR"), ids).cart;
    await saveOpenCart(db, cart, AT);
    await saveOpenCart(db, cart, AT);
    expect((await loadOpenCart(db, "SAR", ids))?.lines.map((l) => [l.productName, l.unitPrice.amount])).toEqual([
      ["خدمة", 700],
    ]);
    await saveOpenCart(db, emptyCart("SAR"), AT);
    expect(await db.all(`SELECT * FROM "meta" WHERE "key" = ?`, [OPEN_CART_KEY])).toEqual([]);
    expect(await loadOpenCart(db, "SAR", ids)).toBeNull();
  });
});
