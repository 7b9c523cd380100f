// A storefront order becoming the till's cart, through the selling controller over a real shop database:
// the order's prices kept, an item without product sold by name, the refusals that leave the cart alone,
// and the order's link carried through the open cart, a held cart and the hand-off of the sale.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { money } from "../common/money";
import type { HeldOrdersSignal } from "./held-orders-signal";
import type { OnlineOrder } from "./online-order";
import { PENDING_LINKS_KEY } from "./posting/online-order-links";
import { createSellingController, type SellingDeps } from "./selling-controller";
import type { SaleHandoff } from "./selling-state";
import { sellingDeps } from "./testing/selling-deps";
import { AT, insert, shopDatabase } from "./testing/shop-database";

const ready = await replicaDoorsReady();
const sar = (amount: number) => money(amount, "SAR");

const ORDER: OnlineOrder = {
  uid: "order-1",
  status: "accepted",
  invoiceUid: null,
  customerName: "سارة",
  total: 1200,
  items: [
    { name: "شاي", quantity: 2, price: 450, productUid: "tea", unitUid: "tea-piece" },
    { name: "توصيل", quantity: 1, price: 300 },
  ],
  placedAt: AT,
  rejectReason: null,
  paid: true,
};
const withItem = (item: Partial<OnlineOrder["items"][number]>): OnlineOrder => ({ ...ORDER, items: [{ ...ORDER.items[0]!, ...item }] });

describe.skipIf(!ready)("a storefront order at the till", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  let uids = 0;
  const made: ReturnType<typeof createSellingController<string>>[] = [];
  const handoffs: SaleHandoff[] = [];
  const listeners = new Set<() => void>();
  const signal: HeldOrdersSignal = {
    announce: () => listeners.forEach((listener) => listener()),
    subscribe: (listener) => (listeners.add(listener), () => listeners.delete(listener)),
  };

  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    handoffs.length = 0;
    db = await shopDatabase(replicas);
    await insert(db, "products", [
      { uid: "tea", name_ar: "شاي", barcode: "6281000000011", cost_price: 300 },
      { uid: "old", name_ar: "قديم", is_active: 0 },
    ]);
    await insert(db, "product_units", [
      { uid: "tea-piece", product_uid: "tea", unit_name: "حبة", price_retail: 500, is_base_unit: 1 },
      { uid: "old-piece", product_uid: "old", unit_name: "حبة", price_retail: 100, is_base_unit: 1 },
    ]);
  });
  afterEach(async () => {
    for (const controller of made.splice(0)) {
      await controller.writesDone();
      controller.dispose();
    }
  });

  const open = async (changes: Partial<SellingDeps<string>> = {}) => {
    const controller = createSellingController(
      sellingDeps(db, {
        postSale: async (handoff) => (handoffs.push(handoff), { status: "posted", sale: "sold" }),
        heldOrdersSignal: signal,
        newUid: () => `uid-${String(++uids).padStart(6, "0")}`,
        ...changes,
      }),
    );
    made.push(controller);
    await controller.start();
    return controller;
  };

  it("becomes the cart at the order's prices, and its sale links the order", async () => {
    const till = await open();
    expect(await till.takeOnlineOrder(ORDER)).toEqual({ status: "taken" });
    const { cart, plan, notice } = till.getState();
    expect(cart.lines.map((l) => [l.productUid, l.unitUid, l.qty, l.unitPrice.amount, l.priceOverridden, l.priceTypedByHand])).toEqual([
      ["tea", "tea-piece", 2, 450, true, false],
      [null, null, 1, 300, false, false],
    ]);
    expect(cart.onlineOrder).toEqual({ orderUid: "order-1", paid: true, total: 1200 });
    expect(plan.totals.grandTotal).toEqual(sar(1200));
    expect(notice).toEqual({ key: "online.taken" });
    expect(await till.completeSale({ tenders: [{ method: "online", amount: sar(1200) }], donation: null })).toEqual({ status: "posted", sale: "sold" });
    expect(handoffs[0]!.links).toEqual({ onlineOrder: { orderUid: "order-1", paid: true } });
    expect(till.getState().cart.onlineOrder).toBeNull();
  });

  it("says so when the till's offers make its total differ from the order's", async () => {
    await insert(db, "discounts", [{ uid: "r1", name_ar: "عرض", type: "fixed", value: 50, applies_to: "product", target_uid: "tea" }]);
    const till = await open();
    await till.takeOnlineOrder(ORDER);
    expect(till.getState().notice).toEqual({ key: "online.totalDiffers", values: { till: "11.50", order: "12.00" } });
  });

  it.each([
    ["a product the till does not know", withItem({ productUid: "nosuch" }), { key: "online.unknownProduct", values: { name: "شاي" } }],
    ["a product no longer sold", withItem({ productUid: "old", unitUid: "old-piece" }), { key: "online.unknownProduct", values: { name: "شاي" } }],
    ["a unit of another product", withItem({ unitUid: "old-piece" }), { key: "online.unknownProduct", values: { name: "شاي" } }],
    ["a price below zero", withItem({ price: -1 }), { key: "online.itemRefused", values: { name: "شاي" } }],
    ["a quantity beyond a line's limit", withItem({ quantity: 10_001 }), { key: "online.itemRefused", values: { name: "شاي" } }],
    ["a nameless item beyond the limit", { ...ORDER, items: [{ name: "x", quantity: 1e9, price: 1 }] }, { key: "online.itemRefused", values: { name: "x" } }],
    ["an order the cloud already sold", { ...ORDER, invoiceUid: "inv" }, { key: "online.alreadySold" }],
  ])("is refused whole for %s, and the cart stays empty", async (_, order, notice) => {
    const till = await open();
    expect(await till.takeOnlineOrder(order)).toEqual({ status: "refused", notice });
    expect(till.getState().cart.lines).toEqual([]);
    expect(till.getState().cart.onlineOrder ?? null).toBeNull();
  });

  it("is refused while a sale is open, and once sold here with its link still pending", async () => {
    const till = await open();
    await till.handleScan("6281000000011");
    expect(await till.takeOnlineOrder(ORDER)).toMatchObject({ status: "refused", notice: { key: "online.cartBusy" } });
    till.clearCart();
    await db.run(`INSERT INTO "meta" ("key", "value") VALUES (?, ?)`, [PENDING_LINKS_KEY, JSON.stringify({ "order-1": "inv-1" })]);
    expect(await till.takeOnlineOrder(ORDER)).toMatchObject({ status: "refused", notice: { key: "online.alreadySold" } });
  });

  it("lets go of the order once its last line is taken out, so the next sale does not settle it", async () => {
    const till = await open();
    await till.takeOnlineOrder(ORDER);
    for (const line of till.getState().cart.lines) till.removeLine(line.id);
    expect(till.getState().cart.onlineOrder).toBeNull();
    await till.handleScan("6281000000011");
    await till.completeSale({ tenders: [{ method: "cash", amount: sar(500) }], donation: null });
    expect(handoffs[0]!.links).toBeUndefined();
  });

  it("keeps the order with the cart across a restart and a hold, and refuses it twice while it is held", async () => {
    const first = await open();
    await first.takeOnlineOrder(ORDER);
    await first.writesDone();
    first.dispose();
    const till = await open();
    expect(till.getState().cart.onlineOrder).toEqual({ orderUid: "order-1", paid: true, total: 1200 });
    expect(await till.holdCart()).toBe("held");
    expect(till.getState().cart.onlineOrder).toBeNull();
    await new Promise((settled) => setTimeout(settled, 50));
    const [held] = till.getState().heldOrders;
    expect(held?.cart.onlineOrder?.orderUid).toBe("order-1");
    expect(await till.takeOnlineOrder(ORDER)).toMatchObject({ status: "refused", notice: { key: "online.held" } });
    expect(await till.resumeHeld(held!.id)).toBe("resumed");
    await till.completeSale({ tenders: [{ method: "cash", amount: sar(1200) }], donation: null });
    expect(handoffs[0]!.links?.onlineOrder).toEqual({ orderUid: "order-1", paid: true });
  });
});
