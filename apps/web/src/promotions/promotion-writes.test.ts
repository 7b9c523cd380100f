import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import { expectNewestEventsCarryRows } from "../local-db/testing/store-fixture";
import { applyCoupon, readCoupon } from "../sales/coupon";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { deleteCoupon, listOffers, saveCoupon, saveRule, type CouponDraft, type RuleDraft } from "./promotion-writes";

const SHOP = "shop-1";
const context = { tenantId: SHOP, deviceId: "till-1", staffUid: "st-1", now: () => new Date("2024-05-02T09:00:00.000Z") };
const coupon = (more: Partial<CouponDraft> = {}): CouponDraft => ({
  code: " sum mer 10 ",
  type: "percentage",
  value: 1000,
  minPurchase: 0,
  maxUses: 0,
  startsAt: null,
  endsAt: null,
  isActive: true,
  ...more,
});
const rule = (more: Partial<RuleDraft> = {}): RuleDraft => ({
  nameAr: "خصم الألبان",
  nameEn: null,
  appliesTo: "category",
  targetUid: "dairy",
  type: "fixed",
  value: 500,
  minPurchase: 2000,
  startsAt: "2024-05-01T00:00:00.000Z",
  endsAt: "2024-06-01T00:00:00.000Z",
  isActive: true,
  ...more,
});

describe.skipIf(!(await replicaDoorsReady()))("offers and coupons through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("saves \" sum mer 10 \" as SUMMER10, which the cart applies when typed summer10", async () => {
    const db = await freshShopDatabase(replicas);
    const saved = await saveCoupon(db, context, coupon());
    expect(saved.ok).toBe(true);
    const rows = await listOffers(db, SHOP, "coupons");
    expect(rows).toMatchObject([{ code: "SUMMER10", value: 1000, used_count: 0, updated_by_staff_uid: "st-1" }]);
    const read = readCoupon(rows[0]!);
    if (!read.ok) throw new Error("the saved coupon cannot be read");
    const outcome = applyCoupon("summer10", [read.value], { amount: 5000, currency: "SAR" }, true, new Date("2024-05-02T10:00:00Z"));
    expect(outcome).toMatchObject({ status: "applied", amount: { amount: 500 } });
    await expectNewestEventsCarryRows(db, ["coupons"]);
  });

  it("refuses a code another live coupon holds however it is written, keeps the used count on edit, frees it on delete", async () => {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "coupons", [{ uid: "old", code: "summer 10", value: 100, used_count: 7 }]);
    expect(await saveCoupon(db, context, coupon({ code: "SUMMER10" }))).toEqual({ ok: false, refusal: "CODE_TAKEN" });
    expect(await db.all(`SELECT "uid" FROM "outbox"`)).toEqual([]);
    expect(await saveCoupon(db, context, coupon({ uid: "old", maxUses: 20 }))).toEqual({ ok: true, uid: "old" });
    expect(await db.get(`SELECT "code", "max_uses", "used_count" FROM "coupons" WHERE "uid" = 'old'`)).toEqual({
      code: "SUMMER10",
      max_uses: 20,
      used_count: 7,
    });
    expect(await deleteCoupon(db, context, "old")).toBe(true);
    expect((await saveCoupon(db, context, coupon())).ok).toBe(true);
    await expectNewestEventsCarryRows(db, ["coupons"]);
  });

  it.each<[string, Partial<CouponDraft>, string]>([
    ["a blank code", { code: "   " }, "CODE_REQUIRED"],
    ["a code that is no text", { code: 5 as unknown as string }, "INVALID"],
    ["a zero value", { value: 0 }, "INVALID"],
    ["a percentage past 100", { value: 10_001 }, "INVALID"],
    ["a fractional minimum", { minPurchase: 1.5 }, "INVALID"],
    ["negative uses", { maxUses: -1 }, "INVALID"],
    ["a start that is no date", { startsAt: "soon" }, "INVALID"],
    ["an end before the start", { startsAt: "2024-06-01T00:00:00Z", endsAt: "2024-05-01T00:00:00Z" }, "INVALID"],
    ["an unknown type", { type: "bogo" as "fixed" }, "INVALID"],
    ["an edit of a coupon that is gone", { uid: "nosuch" }, "NOT_FOUND"],
  ])("refuses a coupon with %s", async (_, more, refusal) => {
    const db = await freshShopDatabase(replicas);
    expect(await saveCoupon(db, context, coupon(more))).toEqual({ ok: false, refusal });
    expect(await db.all(`SELECT "uid" FROM "coupons"`)).toEqual([]);
  });

  it("saves a rule with its scope and target, and refuses a scoped rule without a target or a name", async () => {
    const db = await freshShopDatabase(replicas);
    expect((await saveRule(db, context, rule())).ok).toBe(true);
    expect(await saveRule(db, context, rule({ appliesTo: "all", targetUid: "ignored" }))).toMatchObject({ ok: true });
    expect((await listOffers(db, SHOP, "discounts")).map((r) => [r.applies_to, r.target_uid, r.value, r.min_purchase])).toEqual(
      expect.arrayContaining([["category", "dairy", 500, 2000], ["all", null, 500, 2000]]),
    );
    expect(await saveRule(db, context, rule({ appliesTo: "product", targetUid: "" }))).toEqual({ ok: false, refusal: "TARGET_REQUIRED" });
    expect(await saveRule(db, context, rule({ nameAr: " " }))).toEqual({ ok: false, refusal: "NAME_REQUIRED" });
    expect(await saveRule(db, context, rule({ appliesTo: "brand" as "all" }))).toEqual({ ok: false, refusal: "INVALID" });
    await expectNewestEventsCarryRows(db, ["discounts"]);
  });
});
