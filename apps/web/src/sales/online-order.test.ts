import { describe, expect, it } from "vitest";
import { isSellable, orderRefusal, sourceOf, takenNotice, type OnlineOrder } from "./online-order";

const order = (changes: Partial<OnlineOrder> = {}): OnlineOrder => ({
  uid: "o1",
  status: "accepted",
  invoiceUid: null,
  customerName: "سارة",
  total: 1000,
  items: [{ name: "شاي", quantity: 2, price: 500 }],
  placedAt: "2026-12-13T10:00:00.000Z",
  rejectReason: null,
  ...changes,
});
const none = { pendingOrderUids: new Set<string>(), heldOrderUids: new Set<string>() };

describe("online orders at the till", () => {
  it.each([
    ["an accepted order", order(), none, null],
    ["a pending one", order({ status: "pending" }), none, null],
    ["a ready one", order({ status: "ready" }), none, null],
    ["one the cloud linked to an invoice", order({ invoiceUid: "inv" }), none, "online.alreadySold"],
    ["one sold here whose link is still pending", order(), { ...none, pendingOrderUids: new Set(["o1"]) }, "online.alreadySold"],
    ["one whose cart is held here", order(), { ...none, heldOrderUids: new Set(["o1"]) }, "online.held"],
    ["a rejected one", order({ status: "rejected" }), none, "online.notSellable"],
    ["a cancelled one", order({ status: "cancelled" }), none, "online.notSellable"],
    ["a completed one", order({ status: "completed" }), none, "online.notSellable"],
    ["one being prepared (the cloud settles it only once ready)", order({ status: "preparing" }), none, "online.notSellable"],
    ["one without items", order({ items: [] }), none, "online.empty"],
  ])("%s", (_, given, check, key) => {
    expect(orderRefusal(given, check)?.key ?? null).toBe(key);
    if (key === "online.notSellable" || given.invoiceUid !== null) expect(isSellable(given)).toBe(false);
  });

  it("is paid only when the cloud says so", () => {
    expect(sourceOf(order()).paid).toBe(false);
    expect(sourceOf(order({ paid: true }))).toEqual({ orderUid: "o1", paid: true, total: 1000 });
  });

  it("tells the cashier when the till's total is not the order's", () => {
    expect(takenNotice(order(), 1000)).toEqual({ key: "online.taken" });
    expect(takenNotice(order(), 950)).toEqual({ key: "online.totalDiffers", values: { till: "9.50", order: "10.00" } });
  });
});
