import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { createRulesChecker } from "./rules-checker";

const TENANT = "shop-1";
let uids = 0;

function checker(db: StatementDriver, at: { now: Date }, deviceId = "till-1") {
  return createRulesChecker({ db, tenantId: TENANT, branchUid: TENANT, deviceId, staffUid: () => "st1", now: () => at.now, newUid: () => `u${++uids}` });
}

async function shopWithRule(replicas: ReplicaDoors, rule: Record<string, unknown>): Promise<StatementDriver> {
  const db = await freshShopDatabase(replicas);
  await insertRows(db, TENANT, "products", [{ uid: "P1", name_ar: "ماء" }]);
  await insertRows(db, TENANT, "stock_movements", [{ uid: "m0", product_uid: "P1", qty_delta: 6, reason: "receipt", branch_uid: TENANT }]);
  await insertRows(db, TENANT, "shop_rules", [{ uid: "R1", trigger: "stock_below", subject_type: "product", subject_uid: "P1", params: '{"threshold":5}', actions: "[]", cooldown_hours: 24, ...rule }]);
  return db;
}

const sell = (db: StatementDriver, uid: string, qty: number) =>
  insertRows(db, TENANT, "stock_movements", [{ uid, product_uid: "P1", qty_delta: -qty, reason: "sale", branch_uid: TENANT }]);

describe.skipIf(!(await replicaDoorsReady()))("checking shop rules through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("fires a stock rule once when a sale takes the product below it, and again only after its cooldown", async () => {
    const db = await shopWithRule(replicas, {});
    const at = { now: new Date("2024-05-01T10:00:00.000Z") };
    const rules = checker(db, at);
    expect(await rules.check()).toEqual([]);
    await sell(db, "m1", 2);
    const [alert, ...more] = await rules.check();
    expect(more).toEqual([]);
    expect(alert).toMatchObject({ rule_uid: "R1", subject_type: "product", subject_uid: "P1", subject_label: "ماء", numbers: '{"stock":4,"threshold":5}', device_uid: "till-1" });
    const events = await db.all(`SELECT "table_name", "row_uid", "payload" FROM "outbox"`);
    expect(events).toEqual([{ table_name: "shop_rule_alerts", row_uid: alert!.uid, payload: JSON.stringify(alert) }]);
    await sell(db, "m2", 1);
    at.now = new Date("2024-05-02T09:59:00.000Z");
    expect(await rules.check()).toEqual([]);
    at.now = new Date("2024-05-02T10:01:00.000Z");
    expect(await rules.check()).toHaveLength(1);
  });

  it("does not fire again on a till that received another till's alert", async () => {
    const db = await shopWithRule(replicas, {});
    await sell(db, "m1", 2);
    await insertRows(db, TENANT, "shop_rule_alerts", [
      { uid: "A-other", branch_uid: TENANT, rule_uid: "R1", fired_at: "2024-05-01T09:00:00.000Z", subject_type: "product", subject_uid: "P1", numbers: "{}", device_uid: "till-2" },
    ]);
    expect(await checker(db, { now: new Date("2024-05-01T10:00:00.000Z") }).check()).toEqual([]);
  });

  it("fires at one branch although another branch alerted the same rule, and measures only its own rows", async () => {
    const db = await shopWithRule(replicas, {});
    await sell(db, "m1", 2);
    await insertRows(db, TENANT, "shop_rule_alerts", [
      { uid: "A-other", branch_uid: "branch-2", rule_uid: "R1", fired_at: "2024-05-01T09:00:00.000Z", subject_type: "product", subject_uid: "P1", numbers: "{}", device_uid: "till-2" },
    ]);
    const today = new Date(2024, 4, 1, 9).toISOString();
    await insertRows(db, TENANT, "shop_rules", [{ uid: "R3", trigger: "discount_above", subject_type: "invoice", params: '{"percent":20}', actions: "[]" }]);
    await insertRows(db, TENANT, "invoices", [
      { uid: "here", invoice_number: "N1", subtotal: 10000, discount_amount: 3000, total: 7000, currency: "SAR", sold_at: today },
      { uid: "there", invoice_number: "N2", subtotal: 10000, discount_amount: 3000, total: 7000, currency: "SAR", sold_at: today, branch_uid: "branch-2" },
    ]);
    const fired = await checker(db, { now: new Date(2024, 4, 1, 12) }).check();
    expect(fired.map((a) => [a.rule_uid, a.subject_uid, a.branch_uid])).toEqual([["R1", "P1", TENANT], ["R3", "here", TENANT]]);
  });

  it.each([
    ["params that are no JSON", { params: "{threshold" }],
    ["a threshold that is text", { params: '{"threshold":"5"}' }],
    ["an unknown trigger", { trigger: "moon_phase" }],
    ["a disabled rule", { enabled: 0 }],
    ["a deleted rule", { deleted_at: "2024-04-01T00:00:00.000Z" }],
  ])("passes over %s", async (_, rule) => {
    const db = await shopWithRule(replicas, rule);
    await sell(db, "m1", 2);
    expect(await checker(db, { now: new Date("2024-05-01T10:00:00.000Z") }).check()).toEqual([]);
  });

  it("fires per staff member above the day's count of no-sale drawer openings, and per invoice above a discount", async () => {
    const db = await freshShopDatabase(replicas);
    const now = new Date(2024, 4, 1, 18);
    const today = new Date(2024, 4, 1, 9).toISOString();
    await insertRows(db, TENANT, "shop_rules", [
      { uid: "R2", trigger: "staff_events_above", subject_type: "staff", params: '{"kind":"drawer_opened_no_sale","threshold":1}', actions: "[]" },
      { uid: "R3", trigger: "discount_above", subject_type: "invoice", params: '{"percent":20}', actions: "[]" },
    ]);
    await insertRows(db, TENANT, "till_events", ["e1", "e2", "e3"].map((uid, n) => ({ uid, branch_uid: TENANT, device_uid: "d", staff_uid: n < 2 ? "s1" : "s2", kind: "drawer_opened_no_sale", occurred_at: today })));
    await insertRows(db, TENANT, "invoices", [
      { uid: "i1", invoice_number: "N1", subtotal: 10000, discount_amount: 2000, total: 8000, currency: "SAR", sold_at: today },
      { uid: "i2", invoice_number: "N2", subtotal: 10000, discount_amount: 2100, total: 7900, currency: "SAR", sold_at: today },
    ]);
    const fired = await checker(db, { now }).check();
    expect(fired.map((a) => [a.rule_uid, a.subject_uid])).toEqual([["R2", "s1"], ["R3", "i2"]]);
  });
});
