import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createShopRepository } from "../local-db/repository/shop-repository";
import { freshShopDatabase } from "../local-db/testing/shop-fixture";
import { emptyCart } from "../sales/cart";
import { NO_DISCOUNT } from "../sales/discount";
import { createLineIds } from "../sales/line-ids";
import { addQuickItem } from "../sales/line-operations";
import { money } from "../common/money";
import { createPostSale } from "../sales/posting/post-sale";
import { planPromotions } from "../sales/promotions";
import { createReturnDesk } from "../sales/returns/return-desk";
import type { SaleHandoff } from "../sales/selling-state";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { closeShift, currentShiftUid, openShift, shiftByUid, shiftSnapshot } from "./shifts-repository";
import { OPEN_GUARD } from "../staff/guard-testing";

const SHOP = "shop-1";
const DEVICE = "till-1";
const SAR = (amount: number) => money(amount, "SAR");
const TAX = { ratePercent: 15, inclusive: true };

describe.skipIf(!(await replicaDoorsReady()))("sales and returns posted into this till's open shift", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("a sale and a return rung up during a shift count in it; after the close they carry no shift", async () => {
    const db = await freshShopDatabase(replicas);
    let now = new Date("2024-05-01T08:00:00.000Z");
    let ids = 0;
    const context = { db, tenantId: SHOP, deviceId: DEVICE, staffUid: "owner-1", currency: "SAR" as const, now: () => now, newId: () => `id-${++ids}` };
    const lineIds = createLineIds();
    const post = createPostSale({
      db,
      repository: createShopRepository(db, { tenantId: SHOP, deviceId: DEVICE }),
      shiftUid: () => currentShiftUid(context),
      donationPartner: () => null,
      now: () => now,
    });
    const desk = createReturnDesk({ db, tenantId: SHOP, deviceId: DEVICE, taxAt: () => TAX, staffUid: () => "owner-1", guard: OPEN_GUARD, shiftUid: () => currentShiftUid(context), now: () => now });
    const sell = async (price: number, paid: number) => {
      const cart = addQuickItem(emptyCart("SAR"), "item", SAR(price), lineIds).cart;
      const plan = planPromotions({ currency: "SAR", lines: cart.lines, rules: [], now, tax: TAX, manualInvoiceDiscount: NO_DISCOUNT, coupon: null, loyalty: null });
      const handoff: SaleHandoff = {
        tenders: [{ method: "cash", amount: SAR(paid) }],
        donation: null,
        saleUid: `sale-${price}`,
        cart,
        plan,
        settings: { country: "SA", currency: "SAR", tax: TAX, loyalty: { enabled: false, minorUnitsPerPoint: 100, pointValue: 1, minRedeemPoints: 0 } },
        lineApprovers: [null],
        staffUid: "owner-1",
        allowExpired: false,
      };
      const outcome = await post(handoff);
      if (outcome.status !== "posted") throw new Error(outcome.notice.key);
      return outcome.sale.receipt.invoiceUid;
    };
    const refund = async (invoiceUid: string) => {
      const [item] = await db.all<{ uid: string }>(`SELECT "uid" FROM "invoice_items" WHERE "invoice_uid" = ?`, [invoiceUid]);
      const posted = await desk.post({ invoiceUid, reason: "other", refundMethod: "cash", lines: [{ invoiceItemUid: item!.uid, qty: 1, restock: false }] });
      expect(posted.status).toBe("posted");
    };

    const opened = await openShift(context, SAR(10_000), "owner");
    if (!opened.ok) throw new Error(opened.error.code);
    now = new Date("2024-05-01T09:00:00.000Z");
    const first = await sell(8_000, 10_000);
    const second = await sell(1_000, 1_000);
    await refund(second);
    const snapshot = await shiftSnapshot(context, opened.value);
    expect([snapshot.totals.salesTotal, snapshot.totals.returnsTotal, snapshot.expected]).toEqual([9_000, 1_000, 18_000]);

    now = new Date("2024-05-01T17:00:00.000Z");
    expect((await closeShift(context, { shift: opened.value, countedCash: SAR(18_000), actorRole: "owner" })).ok).toBe(true);
    now = new Date("2024-05-01T17:05:00.000Z");
    const late = await sell(500, 500);
    await refund(first);
    expect(await db.all(`SELECT "uid", "shift_uid" FROM "invoices" ORDER BY "sold_at"`)).toEqual([
      { uid: first, shift_uid: opened.value.uid },
      { uid: second, shift_uid: opened.value.uid },
      { uid: late, shift_uid: null },
    ]);
    const closed = await shiftByUid(context, opened.value.uid);
    expect((await shiftSnapshot(context, closed!)).totals).toMatchObject({ salesTotal: 9_000, returnsTotal: 1_000 });
  });
});
