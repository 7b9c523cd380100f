import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { freshShopDatabase, insertRows } from "../testing/shop-fixture";
import { expectAtomicWrite, expectNewestEventsCarryRows, tableSnapshot } from "../testing/store-fixture";
import type { StatementDriver } from "../statement-driver";
import { deleteProduct, restoreProduct, saveProduct, type ProductDraft, type UnitDraft } from "./product-writes";

const TABLES = ["products", "product_units", "product_recipe_items", "stock_movements"];
const context = { tenantId: "shop-1", deviceId: "till-1", staffUid: "st-1", now: () => new Date("2024-05-01T10:00:00.000Z") };

const unit = (more: Partial<UnitDraft>): UnitDraft => ({
  unitName: "piece",
  barcode: null,
  conversionFactor: 1,
  priceRetail: 100,
  priceWholesale: null,
  priceHalfWholesale: null,
  priceCost: null,
  isBase: false,
  isDefault: false,
  ...more,
});

const draft = (more: Partial<ProductDraft> = {}): ProductDraft => ({
  nameAr: "حليب",
  nameEn: "Milk",
  sku: null,
  barcode: null,
  plu: null,
  categoryUid: null,
  costPrice: 300,
  minStock: 2,
  isActive: true,
  kind: "standard",
  units: [
    unit({ unitName: "bottle", barcode: "6281000000011", priceRetail: 450, isBase: true }),
    unit({ unitName: "carton", barcode: "6281000000028", conversionFactor: 12, priceRetail: 5000, isDefault: true }),
  ],
  recipe: [],
  ...more,
});

describe.skipIf(!(await replicaDoorsReady()))("saving products through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  const fresh = () => freshShopDatabase(replicas);
  const live = (db: StatementDriver, table: string) => db.all(`SELECT * FROM "${table}" WHERE "deleted_at" IS NULL ORDER BY "uid"`);

  it("creates the product, its units and its opening stock, each row with its event and staff stamp", async () => {
    const db = await fresh();
    const saved = await saveProduct(db, context, draft({ openingStock: 24.0004 }));
    expect(saved.ok).toBe(true);
    const [product] = await live(db, "products");
    expect(product).toMatchObject({ name_ar: "حليب", unit: "bottle", cost_price: 300, updated_by_staff_uid: "st-1", kind: "standard" });
    const units = await db.all(`SELECT * FROM "product_units" ORDER BY "conversion_factor"`);
    expect(units.map((u) => [u.unit_name, u.barcode, u.price_retail, u.is_base_unit, u.is_default])).toEqual([
      ["bottle", "6281000000011", 450, 1, 0],
      ["carton", "6281000000028", 5000, 0, 1],
    ]);
    const [movement] = await db.all(`SELECT * FROM "stock_movements"`);
    expect(movement).toMatchObject({
      product_uid: product!.uid,
      unit_uid: units[0]!.uid,
      qty_delta: 24,
      reason: "opening",
      ref_type: "product",
      ref_uid: product!.uid,
      branch_uid: "shop-1",
      staff_uid: "st-1",
    });
    expect(await expectNewestEventsCarryRows(db, TABLES)).toBe(4);
  });

  it.each<[string, (first: ProductDraft) => Partial<ProductDraft>, string]>([
    ["the first's product barcode as a product barcode", () => ({ barcode: "6281000000099" }), "6281000000099"],
    ["the first's unit barcode as a unit barcode", () => ({ units: [unit({ barcode: "6281000000028", isBase: true })] }), "6281000000028"],
    ["the first's unit barcode as a SKU", () => ({ sku: "6281000000011" }), "6281000000011"],
    ["the first's PLU as a unit barcode", () => ({ units: [unit({ barcode: "42", isBase: true })] }), "42"],
  ])("refuses %s naming the holder, writes nothing, and takes it once the holder is deleted", async (_, clash, value) => {
    const db = await fresh();
    const first = await saveProduct(db, context, draft({ barcode: "6281000000099", plu: "42" }));
    if (!first.ok) throw new Error("the first product was refused");
    const before = await tableSnapshot(db, TABLES);
    const second = draft({ nameAr: "لبن", units: [unit({ isBase: true })], ...clash(draft()) });
    expect(await saveProduct(db, context, second)).toMatchObject({
      ok: false,
      refusal: { code: "CODE_TAKEN", value, holder: { productUid: first.uid, nameAr: "حليب" } },
    });
    expect(await tableSnapshot(db, TABLES)).toEqual(before);
    expect(await deleteProduct(db, context, first.uid)).toEqual({ ok: true, uid: first.uid });
    expect((await saveProduct(db, context, second)).ok).toBe(true);
  });

  it("lets a product and its own unit share a barcode, and an edit keep its own codes", async () => {
    const db = await fresh();
    const saved = await saveProduct(db, context, draft({ barcode: "6281000000011", sku: "MILK" }));
    if (!saved.ok) throw new Error(JSON.stringify(saved.refusal));
    expect((await saveProduct(db, context, draft({ uid: saved.uid, barcode: "6281000000011", sku: "MILK" }))).ok).toBe(true);
    const units = await db.all<{ uid: string; unit_name: string }>(`SELECT "uid", "unit_name" FROM "product_units" WHERE "deleted_at" IS NULL ORDER BY "conversion_factor"`);
    const edited = await saveProduct(db, context, draft({
      uid: saved.uid,
      barcode: "6281000000011",
      sku: "MILK",
      units: [unit({ uid: units[0]!.uid, unitName: "bottle", barcode: "6281000000011", priceRetail: 475, isBase: true })],
    }));
    expect(edited).toEqual({ ok: true, uid: saved.uid });
  });

  it("edits units in place, adds new ones and soft-deletes those left out, each event carrying the row after", async () => {
    const db = await fresh();
    const saved = await saveProduct(db, context, draft());
    if (!saved.ok) throw new Error("refused");
    const [bottle, carton] = await db.all<{ uid: string }>(`SELECT "uid" FROM "product_units" ORDER BY "conversion_factor"`);
    const later = { ...context, staffUid: "st-2", now: () => new Date("2024-05-02T10:00:00.000Z") };
    const edited = await saveProduct(db, later, draft({
      uid: saved.uid,
      nameAr: "حليب كامل",
      units: [
        unit({ uid: bottle!.uid, unitName: "bottle", barcode: "6281000000011", priceRetail: 475, isBase: true }),
        unit({ unitName: "pack", barcode: "6281000000035", conversionFactor: 6, priceRetail: 2600 }),
      ],
    }));
    expect(edited.ok).toBe(true);
    const gone = await db.get(`SELECT * FROM "product_units" WHERE "uid" = ?`, [carton!.uid]);
    expect(gone).toMatchObject({ deleted_at: "2024-05-02T10:00:00.000Z", deleted_by_staff_uid: "st-2" });
    expect((await live(db, "product_units")).map((u) => [u.unit_name, u.price_retail, u.is_default])).toEqual([
      ["bottle", 475, 1],
      ["pack", 2600, 0],
    ]);
    expect(await live(db, "products")).toMatchObject([{ name_ar: "حليب كامل", updated_by_staff_uid: "st-2" }]);
    await expectNewestEventsCarryRows(db, TABLES);
    const updates = await db.all(`SELECT "table_name" FROM "outbox" WHERE "action" = 'update' ORDER BY "seq"`);
    expect(updates.map((e) => e.table_name).sort()).toEqual(["product_units", "product_units", "products"]);
  });

  it("deletes a composite with its units and recipe lines, and refuses a recipe naming itself or a composite", async () => {
    const db = await fresh();
    await insertRows(db, "shop-1", "products", [{ uid: "sugar", name_ar: "سكر" }, { uid: "combo-x", name_ar: "وجبة", kind: "composite" }]);
    const recipe = [{ componentUid: "sugar", qtyPerUnit: 0.5 }];
    const saved = await saveProduct(db, context, draft({ kind: "composite", recipe, units: [unit({ isBase: true })] }));
    if (!saved.ok) throw new Error("refused");
    for (const bad of [[{ componentUid: saved.uid, qtyPerUnit: 1 }], [{ componentUid: "combo-x", qtyPerUnit: 1 }], [{ componentUid: "nosuch", qtyPerUnit: 1 }]]) {
      expect(await saveProduct(db, context, draft({ uid: saved.uid, kind: "composite", recipe: bad, units: [unit({ isBase: true })] }))).toMatchObject({
        ok: false,
        refusal: { code: "INVALID" },
      });
    }
    expect(await deleteProduct(db, context, saved.uid)).toEqual({ ok: true, uid: saved.uid });
    for (const table of ["products", "product_units", "product_recipe_items"]) {
      const rows = await db.all(`SELECT "deleted_at", "deleted_by_staff_uid" FROM "${table}" WHERE "uid" <> 'sugar' AND "uid" <> 'combo-x'`);
      expect(rows, table).toEqual([{ deleted_at: "2024-05-01T10:00:00.000Z", deleted_by_staff_uid: "st-1" }]);
    }
    await expectNewestEventsCarryRows(db, TABLES);
    expect(await deleteProduct(db, context, saved.uid)).toEqual({ ok: false, refusal: { code: "NOT_FOUND" } });
  });

  it("refuses to delete a product a live composite's recipe draws on, naming the composites, until they leave it", async () => {
    const db = await fresh();
    await insertRows(db, "shop-1", "products", [{ uid: "sugar", name_ar: "سكر" }]);
    const composite = (nameAr: string) => saveProduct(db, context, draft({ nameAr, kind: "composite", recipe: [{ componentUid: "sugar", qtyPerUnit: 1 }], units: [unit({ isBase: true })] }));
    const tea = await composite("شاي بالسكر");
    const coffee = await composite("قهوة بالسكر");
    if (!tea.ok || !coffee.ok) throw new Error("refused");
    const before = await tableSnapshot(db, TABLES);
    expect(await deleteProduct(db, context, "sugar")).toEqual({
      ok: false,
      refusal: { code: "IN_RECIPES", composites: [{ productUid: tea.uid, nameAr: "شاي بالسكر" }, { productUid: coffee.uid, nameAr: "قهوة بالسكر" }] },
    });
    expect(await tableSnapshot(db, TABLES)).toEqual(before);
    // A deleted composite no longer holds it, nor one whose recipe let it go.
    expect((await deleteProduct(db, context, tea.uid)).ok).toBe(true);
    await insertRows(db, "shop-1", "products", [{ uid: "milk", name_ar: "حليب" }]);
    const units = await db.all<{ uid: string }>(`SELECT "uid" FROM "product_units" WHERE "product_uid" = ? AND "deleted_at" IS NULL`, [coffee.uid]);
    const recipe = [{ componentUid: "milk", qtyPerUnit: 1 }];
    expect((await saveProduct(db, context, draft({ uid: coffee.uid, nameAr: "قهوة", kind: "composite", recipe, units: [unit({ uid: units[0]!.uid, isBase: true })] }))).ok).toBe(true);
    expect(await deleteProduct(db, context, "sugar")).toEqual({ ok: true, uid: "sugar" });
  });

  describe("restoring a deleted product", () => {
    const later = { ...context, staffUid: "st-2", now: () => new Date("2024-05-03T10:00:00.000Z") };
    async function deletedComposite(db: StatementDriver) {
      await insertRows(db, "shop-1", "products", [{ uid: "sugar", name_ar: "سكر" }]);
      const saved = await saveProduct(db, context, draft({ kind: "composite", sku: "MILK-S", recipe: [{ componentUid: "sugar", qtyPerUnit: 0.5 }] }));
      if (!saved.ok) throw new Error("refused");
      // A unit let go before the product was deleted stays out when it comes back.
      await insertRows(db, "shop-1", "product_units", [{ uid: "old-u", product_uid: saved.uid, unit_name: "old", deleted_at: "2024-04-01T00:00:00.000Z" }]);
      expect((await deleteProduct(db, { ...context, now: () => new Date("2024-05-02T10:00:00.000Z") }, saved.uid)).ok).toBe(true);
      return saved.uid;
    }

    it("brings back its units and recipe lines deleted with it, so that it scans and prices again", async () => {
      const db = await fresh();
      const uid = await deletedComposite(db);
      expect(await restoreProduct(db, later, uid)).toEqual({ ok: true, uid });
      expect(await db.get(`SELECT * FROM "products" WHERE "uid" = ?`, [uid])).toMatchObject({ deleted_at: null, deleted_by_staff_uid: null, updated_by_staff_uid: "st-2" });
      expect((await live(db, "product_units")).map((u) => u.barcode).sort()).toEqual(["6281000000011", "6281000000028"]);
      expect(await live(db, "product_recipe_items")).toMatchObject([{ product_uid: uid, component_product_uid: "sugar", qty_per_unit: 0.5 }]);
      await expectNewestEventsCarryRows(db, TABLES);
      expect(await restoreProduct(db, later, uid)).toEqual({ ok: false, refusal: { code: "NOT_FOUND" } });
    });

    it.each<[string, Record<string, unknown>, string, string | null]>([
      ["its unit's barcode now another product's barcode", { barcode: "6281000000028" }, "6281000000028", null],
      ["its SKU now another product's PLU", { plu: "MILK-S" }, "MILK-S", null],
      ["its unit's barcode now another product's unit's barcode", {}, "6281000000011", "علبة"],
    ])("is refused with %s, naming the holder", async (_, holder, value, unitName) => {
      const db = await fresh();
      const uid = await deletedComposite(db);
      await insertRows(db, "shop-1", "products", [{ uid: "holder", name_ar: "لبن", ...holder }]);
      if (unitName) await insertRows(db, "shop-1", "product_units", [{ uid: "holder-u", product_uid: "holder", unit_name: unitName, barcode: value }]);
      const before = await tableSnapshot(db, TABLES);
      expect(await restoreProduct(db, later, uid)).toEqual({
        ok: false,
        refusal: { code: "CODE_TAKEN", value, holder: { productUid: "holder", nameAr: "لبن", unitName } },
      });
      expect(await tableSnapshot(db, TABLES)).toEqual(before);
    });
  });

  it.each<[string, Partial<ProductDraft>, string]>([
    ["a blank Arabic name", { nameAr: "  " }, "nameAr"],
    ["a name that is no text", { nameAr: 7 as unknown as string }, "nameAr"],
    ["a name of nothing but control characters", { nameAr: "\u0001\u001d\u0000" }, "nameAr"],
    ["a code too long", { sku: "x".repeat(65) }, "sku"],
    ["a fractional cost", { costPrice: 1.5 }, "costPrice"],
    ["a negative minimum", { minStock: -1 }, "minStock"],
    ["an unknown kind", { kind: "bundle" as "standard" }, "kind"],
    ["no units", { units: [] }, "units"],
    ["two base units", { units: [unit({ isBase: true }), unit({ isBase: true, unitName: "b" })] }, "units.isBase"],
    ["a base unit of factor 2", { units: [unit({ isBase: true, conversionFactor: 2 })] }, "units.isBase"],
    ["a factor that is no number", { units: [unit({ isBase: true }), unit({ conversionFactor: Number.NaN })] }, "units.conversionFactor"],
    ["a negative price", { units: [unit({ isBase: true, priceRetail: -1 })] }, "units.priceRetail"],
    ["a recipe on a standard product", { recipe: [{ componentUid: "a", qtyPerUnit: 1 }] }, "recipe"],
    ["opening stock on an edit", { uid: "p", openingStock: 3 }, "openingStock"],
    ["opening stock that is no number", { openingStock: Number.POSITIVE_INFINITY }, "openingStock"],
  ])("refuses %s before touching the database", async (_, more, field) => {
    const db = await fresh();
    const start = replicas.calls.length;
    expect(await saveProduct(db, context, draft(more))).toEqual({ ok: false, refusal: { code: "INVALID", field } });
    expect(replicas.calls.length).toBe(start);
  });

  it("writes a scanned or pasted name without the characters no e-invoice may carry", async () => {
    const db = await fresh();
    const saved = await saveProduct(db, context, draft({ nameAr: "حليب\u001d طازج\u0000", nameEn: "Fresh\u000b milk\uFFFF\uD800 🥛" }));
    expect(saved.ok).toBe(true);
    expect(await db.get(`SELECT "name_ar", "name_en" FROM "products"`)).toEqual({ name_ar: "حليب طازج", name_en: "Fresh milk 🥛" });
  });

  it("refuses two units of one draft with the same barcode", async () => {
    const db = await fresh();
    const units = [unit({ isBase: true, barcode: "777777" }), unit({ unitName: "box", conversionFactor: 6, barcode: "777777" })];
    expect(await saveProduct(db, context, draft({ units }))).toEqual({ ok: false, refusal: { code: "DUPLICATE_UNIT_BARCODE", value: "777777" } });
  });

  it("leaves no row and no event when any statement of a save or a delete fails", async () => {
    const seeded = async () => {
      const db = await fresh();
      await insertRows(db, "shop-1", "products", [{ uid: "old", name_ar: "قديم" }]);
      await insertRows(db, "shop-1", "product_units", [{ uid: "old-u", product_uid: "old", unit_name: "x", is_base_unit: 1 }]);
      return db;
    };
    await expectAtomicWrite(replicas, seeded, TABLES, (db) => saveProduct(db, context, draft({ openingStock: 5 })));
    await expectAtomicWrite(replicas, seeded, TABLES, (db) => deleteProduct(db, context, "old"));
  }, 120_000);
});
