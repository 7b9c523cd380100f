// @vitest-environment happy-dom
// The hook is only a binding: it makes one session, shows its snapshot, and hears other windows.
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { emptyCart } from "./cart";
import { HELD_ORDERS_KEY } from "./held-orders";
import { HELD_ORDERS_CHANGED } from "./held-orders-signal";
import { createLineIds } from "./line-ids";
import { addQuickItem } from "./line-operations";
import { money } from "../common/money";
import { saveOpenCart } from "./open-cart-store";
import { sellingDeps } from "./testing/selling-deps";
import { AT, insert, shopDatabase } from "./testing/shop-database";
import { useCart } from "./use-cart";

const ready = await replicaDoorsReady();
const TEA = "6281000000011";

describe.skipIf(!ready)("the selling hook", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = await shopDatabase(replicas);
    await insert(db, "products", [{ uid: "tea", name_ar: "شاي", barcode: TEA }]);
    await insert(db, "product_units", [
      { uid: "tea-piece", product_uid: "tea", unit_name: "حبة", price_retail: 500, is_base_unit: 1 },
    ]);
  });
  afterEach(async () => {
    cleanup();
    await new Promise((settled) => setTimeout(settled, 50));
  });

  const deps = () => sellingDeps(db);

  it("shows the session's snapshot as it changes, also as the page mounts it (twice, in strict mode)", async () => {
    await saveOpenCart(db, addQuickItem(emptyCart("SAR"), "خدمة", money(700, "SAR"), createLineIds()).cart, AT);
    const settings = deps();
    // The page may hand over its staff member as a new object on every render.
    const { result } = renderHook(() => useCart({ ...settings, staff: { uid: "cashier", role: "cashier" } }), {
      wrapper: StrictMode,
    });
    await waitFor(() => expect(result.current?.ready).toBe(true));
    await act(() => result.current!.controller.handleScan(TEA));
    expect(result.current!.cart.lines.map((l) => l.productName)).toEqual(["خدمة", "شاي"]);
    expect(result.current!.plan.totals.grandTotal).toEqual(money(1200, "SAR"));
    await result.current!.controller.writesDone();
  });

  it("reads the held carts again when another window announces a change", async () => {
    const settings = deps();
    const { result } = renderHook(() => useCart(settings));
    await waitFor(() => expect(result.current?.ready).toBe(true));
    const cart = addQuickItem(emptyCart("SAR"), "خدمة", money(700, "SAR"), createLineIds()).cart;
    const entry = { id: "h1", heldAt: AT, customerName: null, total: 700, cart: JSON.stringify(cart) };
    await db.run(`INSERT INTO "meta" ("key", "value") VALUES (?, ?)`, [HELD_ORDERS_KEY, JSON.stringify({ orders: [entry] })]);
    const channel = new BroadcastChannel(HELD_ORDERS_CHANGED);
    channel.postMessage({ from: "another-window" });
    await waitFor(() => expect(result.current!.heldOrders.map((o) => o.id)).toEqual(["h1"]));
    channel.close();
  });
});
