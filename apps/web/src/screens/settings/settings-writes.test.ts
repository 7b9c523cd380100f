// The settings sections' writes through the real doors: what is stored, what is refused and the
// outbox events that carry them to the cloud.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { searchProducts } from "../../local-db/repository/search";
import { freshShopDatabase, insertRows } from "../../local-db/testing/shop-fixture";
import type { StatementDriver } from "../../local-db/statement-driver";
import { money } from "../../common/money";
import { loadShopSettings } from "../../sales/selling-reads";
import { readShopSettings } from "../../sales/shop-settings";
import { parseTaxHistory, TAX_HISTORY_KEY, taxInForce } from "../../sales/tax-history";
import { readStoreSettings } from "../../receipts/store-settings";
import { taxOf } from "../../sales/totals";
import { staffRights } from "../../staff/rights";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { localActivity, restoreRecord } from "./activity-controller";
import { readCashierPreferences, writeCashierPreferences } from "./cashier-preferences";
import { readScaleLayouts, saveScaleLayouts } from "./scale-controller";
import { createStoreController, type StoreForm } from "./store-controller";
import { OPEN_GUARD } from "../../staff/guard-testing";

const ready = await replicaDoorsReady();
const SHOP = "shop-1";

describe.skipIf(!ready)("settings writes", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  let ids = 0;
  const scope = () => ({ db, tenantId: SHOP, now: () => "2026-03-01T10:00:00.000Z", newUid: () => `01UID${String(++ids).padStart(21, "0")}`, guard: OPEN_GUARD });
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = await freshShopDatabase(replicas);
  });
  const outbox = () => db.all(`SELECT "table_name", "action", "row_uid", "payload" FROM "outbox" ORDER BY "seq"`);

  describe("store", () => {
    const store = () => createStoreController({ ...scope(), accountCountry: "SA" });
    const edit = async (patch: Partial<StoreForm>) => ({ ...(await store().load())!.form, ...patch });

    it("a tax rate and the inclusive switch are what the next cart prices with", async () => {
      expect(await store().save(await edit({ taxRatePercent: "5", taxInclusive: false, name: " Corner shop " }))).toEqual({ ok: true });
      const settings = await loadShopSettings(db, SHOP, "SA");
      expect(settings?.tax).toEqual({ ratePercent: 5, inclusive: false });
      expect(taxOf(money(10_000, "SAR"), settings!.tax).grandTotal.amount).toBe(10_500);
      const events = await outbox();
      // The eight fields and the rule the change ended.
      expect(events.map((e) => [e.table_name, e.action])).toEqual(Array(9).fill(["store_settings", "insert"]));
      expect(JSON.parse(String(events[0]!.payload))).toMatchObject({ key: "store.name", value: "Corner shop", tenant_id: SHOP });
    });

    it("a changed tax rule keeps the one it ends, so an earlier sale is printed again as it was taxed", async () => {
      const taxThen = async (at: string) => {
        const values = await readStoreSettings(db, SHOP);
        return taxInForce(parseTaxHistory(values.get(TAX_HISTORY_KEY)), loadedTax(values), at);
      };
      const loadedTax = (values: Map<string, string>) => readShopSettings(values, "SA")!.tax;
      expect(await store().save(await edit({ taxRatePercent: "15", taxInclusive: true }))).toEqual({ ok: true });
      expect((await readStoreSettings(db, SHOP)).has(TAX_HISTORY_KEY)).toBe(false);
      expect(await store().save(await edit({ taxRatePercent: "10" }))).toEqual({ ok: true });
      expect(await store().save(await edit({ name: "Corner shop" }))).toEqual({ ok: true });
      expect(await taxThen("2026-03-01T09:59:59.000Z")).toEqual({ ratePercent: 15, inclusive: true });
      expect(await taxThen("2026-03-01T10:00:00.000Z")).toEqual({ ratePercent: 10, inclusive: true });
      expect(parseTaxHistory((await readStoreSettings(db, SHOP)).get(TAX_HISTORY_KEY))).toHaveLength(1);
    });

    it("after the first invoice a currency change is refused and nothing is written", async () => {
      await insertRows(db, SHOP, "invoices", [{ uid: "inv-1", currency: "SAR" }]);
      const view = await store().load();
      expect(view?.locked).toBe(true);
      expect(await store().save(await edit({ currency: "EGP" }))).toEqual({ ok: false, reason: "currencyLocked" });
      expect(await store().save(await edit({ country: "EG" }))).toEqual({ ok: false, reason: "currencyLocked" });
      expect(await db.all(`SELECT * FROM "store_settings"`)).toEqual([]);
      expect(await outbox()).toEqual([]);
      // The tax may still change.
      expect(await store().save(await edit({ taxRatePercent: "15" }))).toEqual({ ok: true });
    });

    it.each(["101", "-1", "abc", "5.555", ""])("a tax rate of %j is refused", async (rate) => {
      expect(await store().save(await edit({ taxRatePercent: rate }))).toEqual({ ok: false, reason: "taxRate" });
    });
  });

  describe("scale", () => {
    const layout = { name: "own-25", prefixes: ["25"], itemStart: 2, itemLength: 5, valueStart: 7, valueLength: 5, value: "weight" as const, decimals: 3, checkDigit: true };
    it("stores a layout that fits and reads it back", async () => {
      expect(await saveScaleLayouts(scope(), [layout])).toEqual({ ok: true });
      expect(await readScaleLayouts(db, SHOP)).toEqual([layout]);
    });
    it.each([
      ["fields that overlap", { ...layout, valueStart: 5 }],
      ["a value past the code", { ...layout, valueStart: 10 }],
      ["too many decimals", { ...layout, decimals: 7 }],
      ["a prefix as long as the code", { ...layout, prefixes: ["1234567890123"] }],
      ["a number that is not one", { ...layout, itemLength: Number.NaN }],
    ])("refuses %s and writes nothing", async (_, bad) => {
      expect(await saveScaleLayouts(scope(), [layout, { ...bad, name: "bad" }])).toEqual({ ok: false, invalid: ["bad"] });
      expect(await outbox()).toEqual([]);
    });
    it("a stored value that is not JSON reads as no layouts", async () => {
      await insertRows(db, SHOP, "store_settings", [{ uid: "s", key: "scale.layouts", value: "{nope" }]);
      expect(await readScaleLayouts(db, SHOP)).toEqual([]);
    });
  });

  describe("cashier screen preferences", () => {
    it.each([
      ["nothing stored", null, { priceTier: "retail", keepScanFocus: true, confirmRemove: false }],
      ["a value that is not JSON", "{nope", { priceTier: "retail", keepScanFocus: true, confirmRemove: false }],
      ["an unknown tier and a text switch", JSON.stringify({ priceTier: "vip", keepScanFocus: "yes", confirmRemove: true }), { priceTier: "retail", keepScanFocus: true, confirmRemove: true }],
    ])("%s reads field by field as the defaults", async (_, stored, expected) => {
      if (stored !== null) await db.run(`INSERT INTO "meta" ("key", "value") VALUES ('cashier.preferences', ?)`, [stored]);
      expect(await readCashierPreferences(db)).toEqual(expected);
    });
    it("is kept on this device only: no outbox event", async () => {
      await writeCashierPreferences(db, { priceTier: "wholesale", keepScanFocus: false, confirmRemove: true });
      expect(await readCashierPreferences(db)).toEqual({ priceTier: "wholesale", keepScanFocus: false, confirmRemove: true });
      expect(await outbox()).toEqual([]);
    });
  });

  describe("restoring a deleted record", () => {
    const manager = staffRights({ role: "manager", uid: "m" }, { tenantId: SHOP });
    const viewer = staffRights({ role: "viewer", uid: "v" }, { tenantId: SHOP });
    const restoring = { ...scope(), actorUid: "m" };
    beforeEach(async () => {
      await insertRows(db, SHOP, "products", [{ uid: "p-old", name_ar: "شاي", barcode: "6281000000011", deleted_at: "2026-02-01T00:00:00.000Z", deleted_by_staff_uid: "m" }]);
    });

    it("brings a product back into search with an update event", async () => {
      expect(await searchProducts(db, SHOP, "6281000000011")).toEqual([]);
      expect(await restoreRecord({ ...restoring, db }, manager, "products", "p-old")).toEqual({ ok: true });
      expect((await searchProducts(db, SHOP, "6281000000011")).map((m) => m.product.uid)).toEqual(["p-old"]);
      const [event] = await outbox();
      expect(event).toMatchObject({ table_name: "products", action: "update", row_uid: "p-old" });
      expect(JSON.parse(String(event!.payload))).toMatchObject({ uid: "p-old", deleted_at: null, deleted_by_staff_uid: null, updated_by_staff_uid: "m", name_ar: "شاي" });
    });

    it("is refused naming the live product that now holds its barcode", async () => {
      await insertRows(db, SHOP, "products", [{ uid: "p-new", name_ar: "شاي أخضر", barcode: "6281000000011" }]);
      expect(await restoreRecord({ ...restoring, db }, manager, "products", "p-old")).toEqual({ ok: false, reason: "codeHeld", code: "6281000000011", holder: "شاي أخضر" });
      expect(await outbox()).toEqual([]);
    });

    it.each([
      ["a role without the catalogue right", viewer, "products", "p-old", "notPermitted"],
      ["a row that is not deleted", manager, "products", "p-none", "notFound"],
      ["a table that is not restorable", manager, "staff_users", "p-old", "notFound"],
      ["a name of the object's prototype", manager, "constructor", "p-old", "notFound"],
    ] as const)("%s is refused", async (_, rights, table, uid, reason) => {
      expect(await restoreRecord({ ...restoring, db }, rights, table as never, uid)).toEqual({ ok: false, reason });
      expect(await outbox()).toEqual([]);
    });
  });

  it("the activity log pages newest first across tables and says how many lines it holds", async () => {
    const at = (minute: number) => `2026-03-01T10:0${minute}:00.000Z`;
    await insertRows(db, SHOP, "products", [1, 4, 5].map((m) => ({ uid: `p${m}`, name_ar: `p${m}`, updated_at: at(m) })));
    await insertRows(db, SHOP, "expenses", [2, 3, 6].map((m) => ({ uid: `e${m}`, title: `e${m}`, updated_at: at(m), deleted_at: m === 6 ? at(6) : null })));
    const page = await localActivity(db, SHOP, 4);
    expect(page.total).toBe(6);
    expect(page.lines.map((line) => [line.uid, line.action])).toEqual([["e6", "deleted"], ["p5", "changed"], ["p4", "changed"], ["e3", "changed"]]);
  });
});
