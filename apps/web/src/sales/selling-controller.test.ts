// The selling session over a shop database through the real doors, without React: scans, weighed labels,
// rights at the line, guard moments and the open cart they write, malformed synced rows, the hand-off of a
// finished cart, stock warnings and held carts.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { createShopRepository } from "../local-db/repository/shop-repository";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { emptyCart } from "./cart";
import { HELD_ORDERS_KEY } from "./held-orders";
import { createLineIds } from "./line-ids";
import { addQuickItem } from "./line-operations";
import { money } from "../common/money";
import { OPEN_CART_KEY, saveOpenCart } from "./open-cart-store";
import { eanCheckDigit } from "./scale-label";
import type { HeldOrdersSignal } from "./held-orders-signal";
import { createSellingController, type SellingDeps } from "./selling-controller";
import type { PostSale, SellingStaff } from "./selling-state";
import type { ShopSettings } from "./shop-settings";
import { AT, insert, SHOP, shopDatabase } from "./testing/shop-database";

const ready = await replicaDoorsReady();

const SAUDI: ShopSettings = {
  country: "SA",
  currency: "SAR",
  tax: { ratePercent: 15, inclusive: true },
  loyalty: { enabled: false, minorUnitsPerPoint: 100, pointValue: 1, minRedeemPoints: 0 },
};
const sar = (amount: number) => money(amount, "SAR");
const TEA = "6281000000011";
/** A weight label of 1.250 kg for item 00123. */
const CHEESE_LABEL = "200012301250" + eanCheckDigit("200012301250");
const CASHIER: SellingStaff = { uid: "cashier", role: "cashier" };
const MANAGER: SellingStaff = { uid: "manager", role: "manager" };
const CASH = { tenders: [{ method: "cash" as const, amount: sar(1000) }], donation: null };

/** Windows of one test announce to each other, and to nobody else. */
function testSignal(): HeldOrdersSignal {
  const listeners = new Set<() => void>();
  return {
    announce: () => listeners.forEach((listener) => listener()),
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** Resolves once the state meets the check, or fails after a while. */
async function until<T>(read: () => T, check: (value: T) => boolean): Promise<T> {
  for (let i = 0; i < 400; i++) {
    const value = read();
    if (check(value)) return value;
    await new Promise((settled) => setTimeout(settled, 5));
  }
  throw new Error(`state never got there: ${JSON.stringify(read())}`);
}

describe.skipIf(!ready)("the selling controller", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  let uids = 0;
  let signal: HeldOrdersSignal;
  const made: ReturnType<typeof createSellingController<string>>[] = [];

  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    signal = testSignal();
    db = await shopDatabase(replicas);
    await insert(db, "products", [
      { uid: "tea", name_ar: "شاي", barcode: TEA, cost_price: 300 },
      { uid: "cheese", name_ar: "جبن", plu: "123" },
    ]);
    await insert(db, "product_units", [
      { uid: "tea-piece", product_uid: "tea", unit_name: "حبة", price_retail: 500, is_base_unit: 1 },
      { uid: "cheese-kg", product_uid: "cheese", unit_name: "كغ", price_retail: 4000, is_base_unit: 1 },
    ]);
    await insert(db, "discounts", [
      { uid: "r1", name_ar: "عرض الشاي", type: "fixed", value: 50, applies_to: "product", target_uid: "tea" },
    ]);
    await insert(db, "staff_users", [
      { uid: "cashier", name: "كاشير", role: "cashier" },
      { uid: "manager", name: "مدير", role: "manager" },
    ]);
  });
  // The next test opens another file: this one's reads and writes must land first.
  afterEach(async () => {
    for (const controller of made.splice(0)) {
      await controller.writesDone();
      controller.dispose();
    }
    await new Promise((settled) => setTimeout(settled, 20));
    vi.restoreAllMocks();
  });

  const deps = (changes: Partial<SellingDeps<string>> = {}): SellingDeps<string> => ({
    db,
    tenantId: SHOP,
    branchUid: "branch",
    deviceUid: "device",
    settings: SAUDI,
    stock: createShopRepository(db, { tenantId: SHOP, deviceId: "device" }),
    language: "ar",
    staff: CASHIER,
    attested: () => true,
    postSale: async () => ({ status: "posted", sale: "posted-sale" }),
    heldOrdersSignal: signal,
    now: () => new Date(AT),
    newUid: () => `uid-${String(++uids).padStart(6, "0")}`,
    // The frame is drawn at once; the test of the wait for it holds its tasks back.
    afterPaint: (task) => task(),
    ...changes,
  });
  const open = async (changes: Partial<SellingDeps<string>> = {}) => {
    const controller = createSellingController(deps(changes));
    made.push(controller);
    await controller.start();
    return controller;
  };
  const tillEvents = () => db.all(`SELECT "kind", "product_uid", "qty", "amount_minor", "staff_uid" FROM "till_events"`);
  const metaValue = (key: string) => db.get<{ value: string }>(`SELECT "value" FROM "meta" WHERE "key" = ?`, [key]);
  const savedCart = () => metaValue(OPEN_CART_KEY);
  /** A driver over the shop database whose statements matching the test fail. */
  const failingWhere = (fails: (sql: string) => boolean): StatementDriver => {
    const refuse = (sql: string) => (fails(sql) ? Promise.reject(new Error("disk")) : null);
    return {
      exec: (sql) => refuse(sql) ?? db.exec(sql),
      run: (sql, params) => refuse(sql) ?? db.run(sql, params),
      get: (sql, params) => refuse(sql) ?? db.get(sql, params),
      all: (sql, params) => refuse(sql) ?? db.all(sql, params),
      transaction: (fn) => refuse("BEGIN IMMEDIATE") ?? db.transaction(fn),
    };
  };
  const quiet = () => vi.spyOn(console, "warn").mockImplementation(() => undefined);

  it("finds a scanned product with its units in one statement, before the stock is asked for", async () => {
    const sent: string[] = [];
    const recorded: StatementDriver = {
      ...db,
      all: (sql, params) => (sent.push(sql), db.all(sql, params)),
      get: (sql, params) => (sent.push(sql), db.get(sql, params)),
    };
    const till = await open({ db: recorded, afterPaint: () => undefined });
    sent.length = 0;
    await till.handleScan(TEA);
    expect(till.getState().cart.lines.map((l) => [l.productUid, l.unitUid])).toEqual([["tea", "tea-piece"]]);
    expect(sent).toHaveLength(1);
  });

  describe("the bookkeeping of a change waits for the frame that draws it", () => {
    /** A frame that is drawn when the test says so. */
    const heldFrame = () => {
      const waiting: (() => void)[] = [];
      return { afterPaint: (task: () => void) => void waiting.push(task), paint: () => waiting.splice(0).forEach((task) => task()) };
    };
    const stockAsked = () => {
      const asked: string[][] = [];
      const repository = createShopRepository(db, { tenantId: SHOP, deviceId: "device" });
      const stock = { ...repository, getStockOnHandMany: (uids: readonly string[]) => (asked.push([...uids]), repository.getStockOnHandMany(uids)) };
      return { asked, stock };
    };

    it("asks for the stock and saves the cart once the line is drawn", async () => {
      const frame = heldFrame();
      const { asked, stock } = stockAsked();
      const till = await open({ afterPaint: frame.afterPaint, stock });
      await till.handleScan(TEA);
      await till.handleScan(CHEESE_LABEL);
      await new Promise((settled) => setTimeout(settled, 20));
      expect(till.getState().cart.lines).toHaveLength(2);
      expect([asked, await savedCart()]).toEqual([[], undefined]);
      frame.paint();
      await until(() => asked, (list) => list.length === 1);
      expect(asked).toEqual([["tea", "cheese"]]);
      await until(savedCart, Boolean);
      await till.writesDone();
      expect(JSON.parse((await savedCart())!.value).cart).toContain("cheese");
    });

    it.each([
      ["a write asked for before the frame", (till: Awaited<ReturnType<typeof open>>) => till.writesDone()],
      ["the screen closing before the frame", async (till: Awaited<ReturnType<typeof open>>) => {
        till.dispose();
        await new Promise((settled) => setTimeout(settled, 50));
      }],
    ])("takes the waiting cart save along with %s", async (_, then) => {
      const till = await open({ afterPaint: heldFrame().afterPaint });
      await till.handleScan(TEA);
      await then(till);
      expect(JSON.parse((await savedCart())!.value).cart).toContain("tea");
    });
  });

  it("merges two scans of one product, prices its offer, and keeps the cart in meta", async () => {
    const till = await open();
    await till.handleScan(TEA);
    await till.handleScan(TEA);
    expect(till.getState().plan.totals.grandTotal).toEqual(sar(950));
    expect(till.getState().cart.lines.map((l) => [l.productUid, l.qty, l.addedByScan])).toEqual([["tea", 2, true]]);
    await till.writesDone();
    expect(JSON.parse((await savedCart())!.value).cart).toContain('"qty":2');
  });

  it("tells its subscribers of each change and keeps one snapshot between changes", async () => {
    const till = await open();
    const seen: number[] = [];
    const unsubscribe = till.subscribe(() => seen.push(till.getState().cart.lines.length));
    expect(till.getState()).toBe(till.getState());
    await till.handleScan(TEA);
    unsubscribe();
    await till.handleScan(TEA);
    expect(seen.at(-1)).toBe(1);
  });

  it("writes the removal of a scanned line as a guard moment and clears the saved cart", async () => {
    const till = await open();
    await till.handleScan(TEA);
    await till.writesDone();
    expect(await savedCart()).toBeDefined();
    till.setLineQty(till.getState().cart.lines[0]!.id, 0);
    await till.writesDone();
    expect(await tillEvents()).toEqual([
      { kind: "cart_line_removed", product_uid: "tea", qty: 1, amount_minor: 500, staff_uid: "cashier" },
    ]);
    expect(await db.all(`SELECT "table_name", "action" FROM "outbox"`)).toEqual([
      { table_name: "till_events", action: "insert" },
    ]);
    expect(await savedCart()).toBeUndefined();
  });

  it("sells weighed labels as separate lines and takes a typed multiplier for the next product", async () => {
    const till = await open();
    await till.handleScan(CHEESE_LABEL);
    await till.handleScan(CHEESE_LABEL);
    await till.handleScan("3*");
    expect(till.getState().cart.multiplier).toBe(3);
    await till.handleScan(TEA);
    expect(till.getState().cart.lines.map((l) => [l.productUid, l.qty, l.weighed])).toEqual([
      ["cheese", 1.25, true],
      ["cheese", 1.25, true],
      ["tea", 3, false],
    ]);
    expect(till.getState().cart.multiplier).toBeNull();
  });

  describe("scans faster than the database answers", () => {
    const COFFEE = "6281000000028";
    const BROKEN = "6281000000035";
    /** The shop database, with the reads naming a held code waiting until it is let go and those naming a broken code failing. */
    const gated = (held: string, broken: string) => {
      let letGo = () => undefined as void;
      const gate = new Promise<void>((open) => (letGo = open));
      const answered = new Set<string>();
      const pass = async <T>(params: readonly unknown[] | undefined, read: () => Promise<T>): Promise<T> => {
        const named = params ?? [];
        if (named.includes(held)) await gate;
        if (named.includes(broken)) throw new Error("disk");
        const value = await read();
        for (const code of named) if (typeof code === "string") answered.add(code);
        return value;
      };
      const driver: StatementDriver = {
        ...db,
        all: (sql, params) => pass(params, () => db.all(sql, params)),
        get: (sql, params) => pass(params, () => db.get(sql, params)),
      };
      return { driver, letGo, answered };
    };

    it.each([
      ["two products, the first answering last", [TEA, COFFEE], [["tea", 1], ["coffee", 1]], undefined],
      ["a quantity typed after a product still waiting", [TEA, "3*", COFFEE], [["tea", 1], ["coffee", 3]], undefined],
      ["a lookup that fails in between", [TEA, BROKEN, COFFEE], [["tea", 1], ["coffee", 1]], "errors.loadFailed"],
    ])("take effect in the order scanned: %s", async (_, scans, lines, notice) => {
      quiet();
      await insert(db, "products", [{ uid: "coffee", name_ar: "قهوة", barcode: COFFEE, cost_price: 300 }]);
      await insert(db, "product_units", [
        { uid: "coffee-piece", product_uid: "coffee", unit_name: "حبة", price_retail: 700, is_base_unit: 1 },
      ]);
      const { driver, letGo, answered } = gated(TEA, BROKEN);
      const till = await open({ db: driver });
      const done = scans.map((code) => till.handleScan(code));
      await until(() => answered.has(COFFEE), Boolean);
      expect(till.getState().cart.lines).toEqual([]);
      letGo();
      await Promise.all(done);
      expect(till.getState().cart.lines.map((l) => [l.productUid, l.qty])).toEqual(lines);
      expect(till.getState().notice?.key).toBe(notice);
    });
  });

  it.each([
    ["an unknown code", "9990001112223", "scan.notFound"],
    ["a label with a wrong check digit", CHEESE_LABEL.slice(0, 12) + "0", "scan.badLabel"],
  ])("reports %s", async (_, code, key) => {
    const till = await open();
    await till.handleScan(code);
    expect(till.getState().notice?.key).toBe(key);
    expect(till.getState().cart.lines).toEqual([]);
  });

  it("restores the cart left open by the last run", async () => {
    await saveOpenCart(db, addQuickItem(emptyCart("SAR"), "خدمة", sar(700), createLineIds()).cart, AT);
    const till = await open();
    expect(till.getState().cart.lines.map((l) => l.productName)).toEqual(["خدمة"]);
    expect(till.getState().notice?.key).toBe("cart.restored");
    expect(till.getState().plan.totals.grandTotal).toEqual(sar(700));
  });

  describe("quantities", () => {
    it("refuses a scan that would take a line past the limit, so the cart is still restored", async () => {
      const till = await open();
      for (let i = 0; i < 10; i++) {
        await till.handleScan("999*");
        await till.handleScan(TEA);
      }
      await till.handleScan("11*");
      await till.handleScan(TEA);
      expect(till.getState().notice).toEqual({ key: "qty.limit", values: { max: 10_000 } });
      expect(till.getState().cart.multiplier).toBe(11);
      till.clearMultiplier();
      await till.handleScan(TEA);
      expect(till.getState().cart.lines.map((l) => l.qty)).toEqual([9_991]);
      await till.writesDone();
      const again = await open();
      expect(again.getState().cart.lines.map((l) => l.qty)).toEqual([9_991]);
    });

    it("refuses a negative quantity asked for at entry", async () => {
      const till = await open();
      const [tea] = await db.all(`SELECT * FROM "products" WHERE "uid" = 'tea'`);
      await till.addProduct(tea!, null, { qty: -2 });
      expect(till.getState().notice).toEqual({ key: "qty.invalid" });
      expect(till.getState().cart.lines).toEqual([]);
    });
  });

  describe("rights", () => {
    const firstLine = (till: Awaited<ReturnType<typeof open>>) => till.getState().cart.lines[0]!;

    it.each([
      ["a cashier's typed price", CASHIER, 1, { key: "rights.denied", values: { right: "overridePrice" } }],
      ["a typed price below zero", MANAGER, -1, { key: "price.refused" }],
    ])("refuses %s: nothing changes and the attempt is written", async (_, staff, amount, notice) => {
      const till = await open({ staff });
      await till.handleScan(TEA);
      till.setLinePrice(firstLine(till).id, sar(amount));
      expect(firstLine(till)).toMatchObject({ unitPrice: sar(500), priceTypedByHand: false });
      expect(till.getState().notice).toEqual(notice);
      await till.writesDone();
      expect(await tillEvents()).toEqual([
        { kind: "price_override_refused", product_uid: "tea", qty: null, amount_minor: amount, staff_uid: staff.uid },
      ]);
    });

    it("shows the cashier's selling rights", async () => {
      const till = await open();
      expect(till.getState().rights).toEqual({ overridePrice: false, discount: true });
      till.setStaff(MANAGER);
      expect(till.getState().rights).toEqual({ overridePrice: true, discount: true });
    });

    it("refuses discounts to a role without the right and writes no event", async () => {
      const till = await open({ staff: { uid: "viewer", role: "viewer" } });
      await till.handleScan(TEA);
      const before = till.getState().cart;
      till.setLineDiscount(firstLine(till).id, { kind: "percent", basisPoints: 5000 });
      till.setInvoiceDiscount({ kind: "fixed", amount: sar(100) });
      expect(till.getState().cart).toBe(before);
      expect(till.getState().notice).toEqual({ key: "rights.denied", values: { right: "discount" } });
      await till.writesDone();
      expect(await tillEvents()).toEqual([]);
    });

    it("lets a manager type a price and give a discount, each discount a guard moment", async () => {
      const till = await open({ staff: MANAGER });
      await till.handleScan(TEA);
      till.setLinePrice(firstLine(till).id, sar(450));
      till.setInvoiceDiscount({ kind: "fixed", amount: sar(100) });
      expect(firstLine(till)).toMatchObject({ unitPrice: sar(450), priceTypedByStaffUid: "manager" });
      // 450 typed, less the tea offer of 50 and the invoice discount of 100.
      expect(till.getState().plan.totals.grandTotal).toEqual(sar(300));
      await till.writesDone();
      expect((await tillEvents()).map((e) => [e.kind, e.amount_minor])).toEqual([["discount_applied", 100]]);
    });

    it("never lets the cashier who typed a price approve it; a manager signed in does", async () => {
      // A cart typed by a cashier (saved before prices needed the right) comes back from meta.
      const typed = addQuickItem(emptyCart("SAR"), "x", sar(1), createLineIds()).cart;
      const cart = { ...typed, lines: typed.lines.map((l) => ({ ...l, priceTypedByHand: true, priceTypedByStaffUid: "cashier" })) };
      await saveOpenCart(db, cart, AT);
      const postSale = vi.fn<PostSale<string>>(async () => ({ status: "posted", sale: "sale-1" }));
      const till = await open({ postSale });
      expect(till.getState().priceApproval).toEqual({ status: "waiting", reason: "not_approver" });
      expect(await till.completeSale(CASH)).toEqual({
        status: "refused",
        notice: { key: "errors.priceApprovalPending", values: { reason: "not_approver" } },
      });
      expect(postSale).not.toHaveBeenCalled();

      till.setStaff(MANAGER);
      expect(await till.completeSale(CASH)).toEqual({ status: "posted", sale: "sale-1" });
      expect(postSale).toHaveBeenCalledWith(expect.objectContaining({ lineApprovers: ["manager"], staffUid: "manager" }));
    });
  });

  describe("malformed synced rows", () => {
    it("sets aside offers and coupons that cannot be priced and sells on with the others", async () => {
      quiet();
      await insert(db, "discounts", [
        { uid: "bad-1", name_ar: "x", type: "fixed", value: 150.5, applies_to: "all" },
        { uid: "bad-2", name_ar: "x", type: "percentage", value: 1250.5, applies_to: "product", target_uid: "tea" },
        { uid: "bad-3", name_ar: "x", type: "fixed", value: -100, applies_to: "all" },
      ]);
      await insert(db, "coupons", [
        { uid: "bad-c", code: "HALF", type: "fixed", value: 0.5 },
        { uid: "good-c", code: "SAVE", type: "fixed", value: 20 },
      ]);
      const till = await open();
      await till.handleScan(TEA);
      till.setCouponCode("save");
      till.applyCoupon();
      expect(till.getState().plan.totals.grandTotal).toEqual(sar(430));
      expect(till.getState().impairedRows.map((r) => [r.kind, r.uid])).toEqual(
        expect.arrayContaining([
          ["offer", "bad-1"],
          ["offer", "bad-2"],
          ["offer", "bad-3"],
          ["coupon", "bad-c"],
        ]),
      );
    });

    it("sets aside a unit with a negative price, and refuses a product left with none", async () => {
      quiet();
      await insert(db, "products", [{ uid: "odd", name_ar: "غريب", barcode: "6281000000028" }]);
      await insert(db, "product_units", [{ uid: "odd-piece", product_uid: "odd", unit_name: "حبة", price_retail: -500 }]);
      const till = await open();
      await till.handleScan("6281000000028");
      expect(till.getState().cart.lines).toEqual([]);
      expect(till.getState().notice).toMatchObject({ key: "impaired.row", values: { kind: "unit", uid: "odd-piece" } });
      expect(till.getState().impairedRows).toEqual([
        { kind: "unit", uid: "odd-piece", reason: "price_retail must be a whole number >= 0, got -500" },
      ]);
    });

    it("refuses a change that cannot be priced and keeps the cart as it was", async () => {
      quiet();
      await insert(db, "products", [{ uid: "gold", name_ar: "ذهب", barcode: "6281000000035" }]);
      await insert(db, "product_units", [
        { uid: "gold-bar", product_uid: "gold", unit_name: "سبيكة", price_retail: 2 ** 52, is_base_unit: 1 },
      ]);
      const till = await open();
      await till.handleScan("6281000000035");
      const before = till.getState().cart;
      till.setLineQty(before.lines[0]!.id, 3);
      expect(till.getState().cart).toBe(before);
      expect(till.getState().notice).toEqual({ key: "price.invalid" });
    });
  });

  describe("guard moments that cannot be written", () => {
    it.each([
      ["when asked to", 60_000, (till: Awaited<ReturnType<typeof open>>) => till.retryWrites()],
      ["by itself after a while", 30, () => undefined],
    ])("keeps them, shows them as unsaved, and writes them again %s", async (_, retryDelayMs, retry) => {
      quiet();
      let broken = true;
      const till = await open({ db: failingWhere((sql) => broken && sql === "BEGIN IMMEDIATE"), staff: MANAGER, retryDelayMs });
      await till.handleScan(TEA);
      till.setInvoiceDiscount({ kind: "fixed", amount: sar(100) });
      await till.writesDone();
      expect(till.getState().unsavedGuardMoments).toBe(1);
      expect(till.getState().impaired).toContain("guardEvents");
      expect(await tillEvents()).toEqual([]);

      broken = false;
      retry(till);
      await until(() => till.getState().unsavedGuardMoments, (count) => count === 0);
      expect(till.getState().impaired).not.toContain("guardEvents");
      expect((await tillEvents()).map((e) => e.kind)).toEqual(["discount_applied"]);
    });
  });

  it("hands the paid cart to posting with its figures and approvers, then starts a new sale", async () => {
    const postSale = vi.fn<PostSale<string>>(async () => ({ status: "posted", sale: "sale-1" }));
    const attested = vi.fn(() => false);
    const till = await open({ postSale, attested, staff: MANAGER });
    await till.handleScan(TEA);
    till.setLinePrice(till.getState().cart.lines[0]!.id, sar(450));
    expect(await till.completeSale(CASH)).toEqual({
      status: "refused",
      notice: { key: "errors.priceApprovalPending", values: { reason: "offline_sign_in" } },
    });

    attested.mockReturnValue(true);
    const { saleUid, cart, plan } = till.getState();
    expect(await till.completeSale(CASH)).toEqual({ status: "posted", sale: "sale-1" });
    expect(postSale).toHaveBeenCalledWith({
      ...CASH,
      saleUid,
      cart,
      plan,
      settings: SAUDI,
      lineApprovers: ["manager"],
      staffUid: "manager",
      allowExpired: false,
    });
    expect(till.getState()).toMatchObject({ lastSale: "sale-1", posting: false, cart: { lines: [] } });
    expect(till.getState().saleUid).not.toBe(saleUid);
    await till.writesDone();
    expect(await savedCart()).toBeUndefined();
  });

  it.each([
    ["refused by posting", async () => ({ status: "refused", notice: { key: "payment.errors.insufficientPayment" } }) as const, "payment.errors.insufficientPayment"],
    ["failing in posting", () => Promise.reject(new Error("disk")), "errors.saveFailed"],
  ])("keeps the cart when the sale is %s", async (_, post, key) => {
    quiet();
    const till = await open({ postSale: post });
    await till.handleScan(TEA);
    const outcome = await till.completeSale(CASH);
    expect(outcome).toEqual({ status: "refused", notice: { key } });
    expect(till.getState().cart.lines).toHaveLength(1);
    expect(till.getState().posting).toBe(false);
  });

  it("keeps what is scanned while a sale is being posted for the next sale, and neither holds nor posts twice", async () => {
    let release!: () => void;
    const posted = new Promise<void>((resolve) => (release = resolve));
    const postSale = vi.fn<PostSale<string>>(async () => {
      await posted;
      return { status: "posted", sale: "sale-1" };
    });
    const till = await open({ postSale });
    await till.handleScan(TEA);
    const completing = till.completeSale(CASH);
    await until(() => postSale.mock.calls.length, (calls) => calls === 1);
    expect(till.getState().posting).toBe(true);
    expect(await till.completeSale(CASH)).toEqual({ status: "busy" });
    expect(await till.holdCart()).toBe("busy");
    await till.handleScan(CHEESE_LABEL);
    release();
    expect(await completing).toEqual({ status: "posted", sale: "sale-1" });
    expect(till.getState().cart.lines.map((l) => l.productUid)).toEqual(["cheese"]);
    expect(postSale).toHaveBeenCalledTimes(1);
  });

  it("refuses an empty cart", async () => {
    const till = await open();
    expect(await till.completeSale(CASH)).toEqual({ status: "refused", notice: { key: "errors.emptyCart" } });
  });

  it("sells on without offers that cannot be read", async () => {
    quiet();
    const till = await open({ db: failingWhere((sql) => sql.includes(`FROM "discounts"`)) });
    expect(till.getState().impaired).toEqual(new Set(["offers"]));
    await till.handleScan(TEA);
    expect(till.getState().plan.totals.grandTotal).toEqual(sar(500));
  });

  describe("stock", () => {
    beforeEach(async () => {
      await insert(db, "product_batches", [
        { uid: "old", product_uid: "cheese", batch_number: "B-1", expiry_date: "2024-04-30" },
        { uid: "fresh", product_uid: "cheese", batch_number: "B-2", expiry_date: "2024-06-01" },
      ]);
      await insert(db, "stock_movements", [
        { uid: "m1", product_uid: "tea", qty_delta: 1 },
        { uid: "m2", product_uid: "cheese", qty_delta: 0.5, batch_uid: "old" },
        { uid: "m3", product_uid: "cheese", qty_delta: 4, batch_uid: "fresh" },
      ]);
    });

    it("warns of a shortfall and of expired batches until the manager allows them for this sale", async () => {
      const postSale = vi.fn<PostSale<string>>(async () => ({ status: "posted", sale: "sale-1" }));
      const till = await open({ postSale });
      await till.handleScan(TEA);
      await till.handleScan(TEA);
      await till.handleScan(CHEESE_LABEL);
      const notices = await until(
        () => till.getState().stockNotices,
        (list) => list.length === 2,
      );
      expect(notices).toEqual([
        { key: "stock.oversell", values: { name: "شاي", onHand: 1, requested: 2 } },
        { key: "stock.expiredNeedsManager", values: { name: "جبن", qty: 0.5 } },
      ]);
      expect(till.getState().expiredWarnings.map((w) => w.batches.map((b) => b.batchNumber))).toEqual([["B-1"]]);

      till.setAllowExpired(true);
      expect(till.getState().stockNotices.map((n) => n.key)).toEqual(["stock.oversell"]);
      await till.completeSale(CASH);
      expect(postSale).toHaveBeenCalledWith(expect.objectContaining({ allowExpired: true }));
      // The leave was for that sale only.
      expect(till.getState().allowExpired).toBe(false);
    });

    it("tells its subscribers only of changes: a read or a step that changes nothing draws nothing", async () => {
      const till = await open();
      await till.handleScan(TEA);
      await till.writesDone();
      await new Promise((settled) => setTimeout(settled, 50));
      till.dismissNotice();
      const before = till.getState();
      const told = vi.fn();
      till.subscribe(told);
      till.dismissNotice();
      till.retryWrites();
      await till.writesDone();
      expect(told).not.toHaveBeenCalled();
      expect(till.getState().stockNotices).toBe(before.stockNotices);
    });

    it("asks for the stock of each product the sale gains, once, and afresh for the next sale", async () => {
      const repository = createShopRepository(db, { tenantId: SHOP, deviceId: "device" });
      const asked: string[][] = [];
      const stock = {
        ...repository,
        getStockOnHandMany: (uids: readonly string[]) => {
          asked.push([...uids]);
          return repository.getStockOnHandMany(uids);
        },
      };
      const till = await open({ stock });
      await till.handleScan(TEA);
      await till.handleScan(TEA);
      await till.handleScan(CHEESE_LABEL);
      await till.completeSale(CASH);
      await till.handleScan(TEA);
      await till.writesDone();
      expect(asked).toEqual([["tea"], ["cheese"], ["tea"]]);
    });

    it.each([
      ["on-hand stock", "getStockOnHandMany", "stock", ["stock.expiredNeedsManager"]],
      ["expired batches", "getExpiredStockMany", "expiredStock", ["stock.oversell"]],
    ] as const)("sells on without %s that cannot be read", async (_, read, part, notices) => {
      quiet();
      const repository = createShopRepository(db, { tenantId: SHOP, deviceId: "device" });
      const stock = { ...repository, [read]: () => Promise.reject(new Error("disk")) };
      const till = await open({ stock });
      await till.handleScan(TEA);
      await till.handleScan(TEA);
      await till.handleScan(CHEESE_LABEL);
      await until(() => till.getState().impaired, (impaired) => impaired.has(part));
      await until(
        () => till.getState().stockNotices.map((n) => n.key),
        (keys) => JSON.stringify(keys) === JSON.stringify(notices),
      );
      expect(till.getState().cart.lines).toHaveLength(2);
    });
  });

  describe("held carts", () => {
    const heldValue = async () => JSON.parse((await metaValue(HELD_ORDERS_KEY))?.value ?? "null");
    const holdInMeta = (orders: readonly unknown[]) =>
      db.run(`INSERT INTO "meta" ("key", "value") VALUES (?, ?)`, [HELD_ORDERS_KEY, JSON.stringify({ orders })]);
    // Written by another screen in a shape this till does not read: it must survive every change.
    const foreign = { id: "table-7", tableLink: { orderUid: "o7" } };

    it("puts the cart aside, lists it in every window, and lets only one window take it back", async () => {
      await holdInMeta([foreign]);
      const till = await open();
      await till.handleScan(TEA);
      till.selectCustomer({ uid: "c1", name: "سارة", phone: null, creditLimit: 0, balance: 0 });

      expect(await till.holdCart()).toBe("held");
      expect(till.getState().cart.lines).toEqual([]);
      await till.writesDone();
      expect((await heldValue()).orders).toEqual([
        foreign,
        expect.objectContaining({ customerName: "سارة", total: 450, heldAt: AT }),
      ]);
      expect(await savedCart()).toBeUndefined();

      const other = await open();
      const [held] = await until(() => other.getState().heldOrders, (orders) => orders.length === 1);
      expect(held!.customerName).toBe("سارة");

      expect(await other.resumeHeld(held!.id)).toBe("resumed");
      expect(other.getState().cart.lines.map((l) => [l.productUid, l.qty])).toEqual([["tea", 1]]);
      expect(other.getState().cart.customer?.name).toBe("سارة");
      await other.writesDone();
      expect(await savedCart()).toBeDefined();
      await until(() => till.getState().heldOrders, (orders) => orders.length === 0);
      expect((await heldValue()).orders).toEqual([foreign]);

      expect(await till.resumeHeld(held!.id)).toBe("gone");
      expect(till.getState().notice?.key).toBe("held.gone");
      expect(await other.resumeHeld(held!.id)).toBe("busy");
    });

    it("drops a held cart", async () => {
      const entry = {
        id: "h1",
        heldAt: AT,
        customerName: null,
        total: 700,
        cart: JSON.stringify(addQuickItem(emptyCart("SAR"), "خدمة", sar(700), createLineIds()).cart),
      };
      await holdInMeta([entry]);
      const till = await open();
      await until(() => till.getState().heldOrders.map((o) => [o.id, o.total]), (list) => list.length === 1);
      expect(await till.dropHeld("h1")).toBe(true);
      await until(() => till.getState().heldOrders, (orders) => orders.length === 0);
      expect(await metaValue(HELD_ORDERS_KEY)).toBeUndefined();
    });

    it("gives the cart back when it cannot be put aside", async () => {
      quiet();
      const till = await open({ db: failingWhere((sql) => sql === "BEGIN IMMEDIATE") });
      await till.handleScan(TEA);
      expect(await till.holdCart()).toBe("failed");
      expect(till.getState().cart.lines.map((l) => l.productUid)).toEqual(["tea"]);
      expect(till.getState().notice?.key).toBe("errors.saveFailed");
      await till.writesDone();
      expect(await savedCart()).toBeDefined();
    });
  });
});
