import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { readRule } from "./rule-templates";
import { createRulesController, type RulesDeps } from "./rules-controller";
import { OPEN_GUARD } from "../staff/guard-testing";

const TENANT = "shop-1";

async function rulesOver(db: StatementDriver, more: Partial<RulesDeps> = {}) {
  let n = 0;
  const controller = createRulesController({
    db,
    context: { tenantId: TENANT, deviceId: "till-1", staffUid: "st1", now: () => new Date("2024-05-01T10:00:00.000Z"), newId: () => `id${++n}` },
    describe: (template, label) => ({ sentence: `${template.trigger} ${label}`.trim(), language: "en" }),
    guard: OPEN_GUARD,
    online: () => true,
    parseSentence: vi.fn(async () => ({ understood: false, rule: null, messageAr: "لم أفهم", messageEn: "Not understood" })),
    ...more,
  });
  await controller.refresh();
  return controller;
}

async function catalogue(replicas: ReplicaDoors): Promise<StatementDriver> {
  const db = await freshShopDatabase(replicas);
  await insertRows(db, TENANT, "categories", [{ uid: "C1", name_ar: "مشروبات", name_en: "Drinks" }]);
  await insertRows(db, TENANT, "products", [
    { uid: "P1", name_ar: "ماء", name_en: "Water", barcode: "6281001000017", category_uid: "C1" },
    { uid: "P2", name_ar: "ماء غازي", name_en: "Sparkling water", barcode: "6281001000024" },
  ]);
  return db;
}

describe.skipIf(!(await replicaDoorsReady()))("the rules screen's controller through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("makes a stock rule from a scanned barcode with its sentence, its outbox event and a template the checker reads back", async () => {
    const db = await catalogue(replicas);
    const rules = await rulesOver(db);
    expect(await rules.save({ trigger: "stock_below", subjectType: "product", product: "6281001000017", threshold: 5 }, 24)).toEqual({ kind: "saved" });
    const [row] = await db.all(`SELECT * FROM "shop_rules"`);
    expect(row).toMatchObject({ trigger: "stock_below", subject_type: "product", subject_uid: "P1", subject_label: "ماء", params: '{"threshold":5}', enabled: 1, sentence: "stock_below ماء", language: "en", cooldown_hours: 24, created_by_staff_uid: "st1" });
    expect(readRule(row!)).toEqual({ uid: row!.uid, cooldownHours: 24, template: { trigger: "stock_below", subjectType: "product", subjectUid: "P1", threshold: 5 } });
    expect(await db.all(`SELECT "table_name", "action" FROM "outbox"`)).toEqual([{ table_name: "shop_rules", action: "insert" }]);
    expect(rules.getState().rules).toMatchObject([{ uid: row!.uid, enabled: true, sentence: "stock_below ماء" }]);

    expect(await rules.setEnabled(String(row!.uid), false)).toEqual({ kind: "disabled" });
    expect(rules.getState().rules[0]!.enabled).toBe(false);
    expect(await rules.save({ trigger: "discount_above", percent: 20 }, 12, String(row!.uid))).toEqual({ kind: "saved" });
    expect(await db.get(`SELECT "trigger", "subject_uid", "params", "enabled", "cooldown_hours" FROM "shop_rules"`)).toEqual({ trigger: "discount_above", subject_uid: null, params: '{"percent":20}', enabled: 0, cooldown_hours: 12 });
    expect(await rules.remove(String(row!.uid))).toEqual({ kind: "deleted" });
    expect(rules.getState().rules).toEqual([]);
    expect(await rules.remove(String(row!.uid))).toEqual({ kind: "refused", reason: "NOT_FOUND" });
  });

  it.each([
    ["a product nobody sells", { trigger: "stock_below", subjectType: "product", product: "nothing-like-it", threshold: 5 }, 24, "NO_PRODUCT"],
    ["a word two products share", { trigger: "stock_below", subjectType: "product", product: "water", threshold: 5 }, 24, "SEVERAL_PRODUCTS"],
    ["a category that is gone", { trigger: "stock_below", subjectType: "category", categoryUid: "C9", threshold: 5 }, 24, "NO_CATEGORY"],
    ["a negative stock", { trigger: "stock_below", subjectType: "category", categoryUid: "C1", threshold: -1 }, 24, "NUMBER_INVALID"],
    ["a discount above 100 %", { trigger: "discount_above", percent: 101 }, 24, "NUMBER_INVALID"],
    ["a fraction of drawer openings", { trigger: "staff_events_above", kind: "drawer_opened_no_sale", threshold: 1.5 }, 24, "NUMBER_INVALID"],
    ["a cooldown of none", { trigger: "day_sales_below", threshold: 100000 }, 0, "COOLDOWN_INVALID"],
  ] as const)("refuses %s and writes nothing", async (_, draft, cooldown, reason) => {
    const db = await catalogue(replicas);
    const rules = await rulesOver(db);
    expect(await rules.save(draft, cooldown)).toEqual({ kind: "refused", reason });
    expect(await db.all(`SELECT "uid" FROM "outbox"`)).toEqual([]);
  });

  it("lists a rule it cannot read for deletion only, and alerts with their rule's sentence and numbers", async () => {
    const db = await catalogue(replicas);
    await insertRows(db, TENANT, "shop_rules", [{ uid: "R1", trigger: "moon_phase", subject_type: "shop", params: "{", actions: "[]", sentence: "When the moon is full" }]);
    await insertRows(db, TENANT, "shop_rule_alerts", [
      { uid: "A1", branch_uid: TENANT, rule_uid: "R1", fired_at: "2024-05-01T09:00:00.000Z", subject_type: "shop", subject_label: "x", numbers: '{"stock":4,"bad":"5"}' },
      { uid: "A2", branch_uid: TENANT, rule_uid: "R1", fired_at: "2024-05-01T09:30:00.000Z", subject_type: "shop", numbers: "not json" },
    ]);
    const rules = await rulesOver(db);
    expect(rules.getState().rules).toMatchObject([{ uid: "R1", template: null, sentence: "When the moon is full" }]);
    expect(rules.getState().alerts).toEqual([
      { uid: "A2", firedAt: "2024-05-01T09:30:00.000Z", sentence: "When the moon is full", subjectLabel: "", numbers: {} },
      { uid: "A1", firedAt: "2024-05-01T09:00:00.000Z", sentence: "When the moon is full", subjectLabel: "x", numbers: { stock: 4 } },
    ]);
  });

  it("says how many alerts there are and pages through the older ones", async () => {
    const db = await catalogue(replicas);
    await insertRows(db, TENANT, "shop_rule_alerts", Array.from({ length: 120 }, (_, i) => ({
      uid: `A${String(i).padStart(3, "0")}`, branch_uid: TENANT, rule_uid: "R", fired_at: new Date(Date.UTC(2024, 4, 1, 0, i)).toISOString(), subject_type: "shop", numbers: "{}",
    })));
    const rules = await rulesOver(db);
    expect([rules.getState().alerts.length, rules.getState().alertsTotal, rules.getState().alerts[0]?.uid]).toEqual([50, 120, "A119"]);
    await rules.showMoreAlerts();
    await rules.showMoreAlerts();
    expect([rules.getState().alerts.length, rules.getState().alertsTotal, rules.getState().alerts.at(-1)?.uid]).toEqual([120, 120, "A000"]);
  });

  it("turns a typed reorder sentence into a stock draft online, and says why otherwise", async () => {
    const db = await catalogue(replicas);
    const reorder = { understood: true, rule: { kind: "reorder", target: "water", value: 5, unit: "quantity" }, messageAr: "", messageEn: "" };
    const discount = { understood: true, rule: { kind: "discount", target: "coffee", value: 10, unit: "percent" }, messageAr: "خصم", messageEn: "A discount" };
    const hostile = { understood: true, rule: { kind: "reorder", target: "water", value: Number.NaN, unit: "quantity" }, messageAr: "؟", messageEn: "?" };
    expect(await (await rulesOver(db, { parseSentence: async () => reorder })).parse("reorder water at 5")).toEqual({
      kind: "draft",
      draft: { trigger: "stock_below", subjectType: "product", product: "water", threshold: 5 },
    });
    expect(await (await rulesOver(db, { parseSentence: async () => discount })).parse("discount 10% on coffee")).toEqual({ kind: "notUnderstood", textAr: "خصم", textEn: "A discount" });
    expect(await (await rulesOver(db, { parseSentence: async () => hostile })).parse("reorder water at lots")).toMatchObject({ kind: "notUnderstood" });
    const asked = vi.fn(async () => reorder);
    expect(await (await rulesOver(db, { online: () => false, parseSentence: asked })).parse("reorder water at 5")).toEqual({ kind: "offline" });
    expect(asked).not.toHaveBeenCalled();
  });
});
