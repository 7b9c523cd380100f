// Whatever rows other tills sync into the shop database, well formed or not, the selling session never
// throws: each row it cannot price is set aside, and the figures it shows stay whole minor units.
import fc from "fast-check";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { createShopRepository } from "../local-db/repository/shop-repository";
import type { StatementDriver, SqlValue } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { HELD_ORDERS_KEY } from "./held-orders";
import { money } from "../common/money";
import { OPEN_CART_KEY } from "./open-cart-store";
import { createSellingController } from "./selling-controller";
import type { SellingState } from "./selling-state";
import type { ShopSettings } from "./shop-settings";
import { AT, insert, SHOP, shopDatabase } from "./testing/shop-database";

const ready = await replicaDoorsReady();
const TEA = "6281000000011";
const SETTINGS: ShopSettings = {
  country: "EG",
  currency: "EGP",
  tax: { ratePercent: 14, inclusive: false },
  loyalty: { enabled: true, minorUnitsPerPoint: 100, pointValue: 1, minRedeemPoints: 0 },
};
const TABLES = ["products", "product_units", "discounts", "coupons", "loyalty_transactions", "stock_movements", "meta"];

/** What a damaged or hostile till might have written into a column that must hold something. */
const hostile: fc.Arbitrary<SqlValue> = fc.oneof(
  fc.integer({ min: -1_000_000, max: 1_000_000 }),
  fc.constantFrom(0, 1, -1, 150.5, 1250.5, -100, 2 ** 52, 2 ** 53, 2 ** 53 + 2, -(2 ** 60), 1e300, 0.0004),
  fc.double({ noNaN: true, noDefaultInfinity: true }),
  fc.constantFrom("", "abc", "12", "2024-05-01", "٣", "fixed", "percentage"),
);
/** Mostly what a sound till writes, sometimes anything. */
const mostly = <T extends SqlValue>(sound: fc.Arbitrary<T>) =>
  fc.oneof({ arbitrary: sound, weight: 3 }, { arbitrary: hostile, weight: 1 });
const nullable = (value: fc.Arbitrary<SqlValue>) => fc.oneof(value, fc.constant(null));
const amount = mostly(fc.integer({ min: 0, max: 100_000 }));
const flag = mostly(fc.constantFrom(0, 1));
const date = nullable(mostly(fc.constantFrom("2024-04-01", "2024-05-01", "2024-06-01T00:00:00Z")));

const offerRow = fc.record({
  type: mostly(fc.constantFrom("fixed", "percentage")),
  value: amount,
  applies_to: mostly(fc.constantFrom("all", "product", "category")),
  target_uid: fc.constantFrom("tea", "drinks", null),
  min_purchase: amount,
  starts_at: date,
  ends_at: date,
});
const unitRow = fc.record({
  conversion_factor: mostly(fc.constantFrom(1, 6, 0.5)),
  price_retail: amount,
  price_wholesale: nullable(amount),
  price_cost: nullable(amount),
  is_base_unit: flag,
  is_default: flag,
});
const shopRows = fc.record({
  costPrice: amount,
  units: fc.array(unitRow, { minLength: 1, maxLength: 3 }),
  offers: fc.array(offerRow, { maxLength: 4 }),
  coupon: fc.record({ value: amount, type: mostly(fc.constantFrom("fixed", "percentage")), max_uses: amount, used_count: amount }),
  points: fc.array(mostly(fc.integer({ min: -500, max: 5_000 })), { maxLength: 3 }),
  stock: fc.array(mostly(fc.integer({ min: -5, max: 50 })), { maxLength: 2 }),
  openCart: fc.option(fc.oneof(fc.string(), fc.json()), { nil: undefined }),
  heldOrders: fc.option(fc.oneof(fc.string(), fc.json()), { nil: undefined }),
});

/** Some of the operations the screen offers, with quantities and discounts a cashier might type. */
const step = fc.oneof(
  { arbitrary: fc.constant({ kind: "scan" as const }), weight: 4 },
  fc.record({ kind: fc.constant("qty" as const), qty: fc.oneof(fc.double(), fc.integer()) }),
  fc.record({ kind: fc.constant("discount" as const), basisPoints: fc.integer({ min: 0, max: 20_000 }) }),
  fc.record({ kind: fc.constant("price" as const), amount: fc.integer({ min: -1000, max: 2 ** 50 }) }),
  fc.constant({ kind: "tier" as const }),
  fc.constant({ kind: "burn" as const }),
);

function wholeFigures(state: SellingState<string>): void {
  const { totals } = state.plan;
  for (const amount of [totals.subtotal, totals.discountTotal, totals.taxAmount, totals.grandTotal]) {
    expect(Number.isSafeInteger(amount.amount)).toBe(true);
  }
}

describe.skipIf(!ready)("the selling controller over any synced rows", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    db = await shopDatabase(replicas);
  });
  afterAll(() => replicas.close());

  /** Stores what it can: a value a column's constraints refuse is simply not there, as on a real till. */
  const tryInsert = (table: string, row: Record<string, SqlValue | undefined>) => {
    const given = Object.fromEntries(Object.entries(row).filter(([, value]) => value !== undefined)) as Record<
      string,
      SqlValue
    >;
    return insert(db, table, [given]).catch(() => undefined);
  };

  it("never throws, whatever the rows", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await fc.assert(
      fc.asyncProperty(shopRows, fc.array(step, { maxLength: 8 }), async (rows, steps) => {
        for (const table of TABLES) await db.run(`DELETE FROM "${table}"`);
        await tryInsert("products", { uid: "tea", name_ar: "شاي", barcode: TEA, category_uid: "drinks", cost_price: rows.costPrice });
        for (const [i, unit] of rows.units.entries()) {
          await tryInsert("product_units", { uid: `u${i}`, product_uid: "tea", unit_name: `unit ${i}`, ...unit });
        }
        for (const [i, offer] of rows.offers.entries()) {
          await tryInsert("discounts", { uid: `r${i}`, name_ar: "عرض", ...offer });
        }
        await tryInsert("coupons", { uid: "c1", code: "SAVE", ...rows.coupon });
        for (const [i, delta] of rows.points.entries()) {
          await tryInsert("loyalty_transactions", { uid: `l${i}`, customer_uid: "sara", points_delta: delta, reason: "x" });
        }
        for (const [i, delta] of rows.stock.entries()) {
          await tryInsert("stock_movements", { uid: `m${i}`, product_uid: "tea", qty_delta: delta });
        }
        if (rows.openCart !== undefined) await tryInsert("meta", { key: OPEN_CART_KEY, value: rows.openCart });
        if (rows.heldOrders !== undefined) await tryInsert("meta", { key: HELD_ORDERS_KEY, value: rows.heldOrders });

        const till = createSellingController<string>({
          db,
          tenantId: SHOP,
          branchUid: "branch",
          deviceUid: "device",
          settings: SETTINGS,
          stock: createShopRepository(db, { tenantId: SHOP, deviceId: "device" }),
          language: "ar",
          staff: { uid: "manager", role: "manager" },
          attested: () => true,
          postSale: async () => ({ status: "posted", sale: "sale" }),
          heldOrdersSignal: { announce: () => undefined, subscribe: () => () => undefined },
          now: () => new Date(AT),
          retryDelayMs: 60_000,
        });
        try {
          await till.start();
          till.selectCustomer({ uid: "sara", name: null, phone: null, creditLimit: 0, balance: 0 });
          till.setCouponCode("save");
          till.applyCoupon();
          for (const next of steps) {
            const line = till.getState().cart.lines[0];
            if (next.kind === "scan") await till.handleScan(TEA);
            else if (next.kind === "tier") till.setTier("wholesale");
            else if (next.kind === "burn") till.setBurnRequest("max");
            else if (line === undefined) continue;
            else if (next.kind === "qty") till.setLineQty(line.id, next.qty);
            else if (next.kind === "discount") till.setLineDiscount(line.id, { kind: "percent", basisPoints: next.basisPoints });
            else till.setLinePrice(line.id, money(next.amount, "EGP"));
            wholeFigures(till.getState());
          }
          await till.completeSale({ tenders: [{ method: "cash", amount: money(1, "EGP") }], donation: null });
          await till.writesDone();
          wholeFigures(till.getState());
        } finally {
          till.dispose();
        }
      }),
      { numRuns: 40 },
    );
  }, 120_000);
});
