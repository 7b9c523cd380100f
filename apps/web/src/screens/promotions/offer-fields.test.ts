import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshShopDatabase } from "../../local-db/testing/shop-fixture";
import { listOffers, saveCoupon } from "../../promotions/promotion-writes";
import { applyCoupon, readCoupon } from "../../sales/coupon";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { EMPTY_TERMS, formOfRow, termsOf } from "./offer-fields";

const SHOP = "shop-1";
const context = { tenantId: SHOP, deviceId: "till-1", staffUid: "st-1", now: () => new Date() };
// The till's own clock: the same case is the same local hour in every time zone the suite runs in.
const at = (month: number, day: number, hour: number, minute = 0) => new Date(2026, month - 1, day, hour, minute);

describe.skipIf(!(await replicaDoorsReady()))("a coupon's days, saved from the offers form", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("runs from 1 to 31 May on the shop's calendar, and the form shows the same days again", async () => {
    const db = await freshShopDatabase(replicas);
    const terms = termsOf({ ...EMPTY_TERMS, value: "10", startsOn: "2026-05-01", endsOn: "2026-05-31" })!;
    expect(await saveCoupon(db, context, { ...terms, code: "MAY", maxUses: 0 })).toMatchObject({ ok: true });
    const [row] = await listOffers(db, SHOP, "coupons");
    const read = readCoupon(row!);
    if (!read.ok) throw new Error("the saved coupon cannot be read");
    const outcome = (now: Date) => {
      const answer = applyCoupon("MAY", [read.value], { amount: 5000, currency: "SAR" }, true, now);
      return answer.status === "applied" ? "applied" : answer.reason;
    };
    expect([at(4, 30, 23, 30), at(5, 1, 0, 30), at(5, 31, 23, 30), at(6, 1, 0, 30)].map(outcome)).toEqual([
      "not_started",
      "applied",
      "applied",
      "expired",
    ]);
    expect(formOfRow(row!)).toMatchObject({ startsOn: "2026-05-01", endsOn: "2026-05-31" });
  });

  it("refuses an end before the start, and a day that is not on the calendar", async () => {
    const db = await freshShopDatabase(replicas);
    const save = (startsOn: string, endsOn: string) =>
      saveCoupon(db, context, { ...termsOf({ ...EMPTY_TERMS, value: "10", startsOn, endsOn })!, code: `C${startsOn}${endsOn}`, maxUses: 0 });
    expect(await save("2026-05-31", "2026-05-01")).toEqual({ ok: false, refusal: "INVALID" });
    expect(await save("2026-02-30", "")).toEqual({ ok: false, refusal: "INVALID" });
    expect(await save("2026-05-31", "2026-05-31")).toMatchObject({ ok: true });
  });
});
