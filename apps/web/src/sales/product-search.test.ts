// Product search through the real doors: literal LIKE patterns, barcodes of products and units, and the
// normalised passes that find a name however its alef or teh marbuta was typed.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { searchProducts } from "../local-db/repository/search";
import { findProducts, findScaleItem } from "./product-search";
import { insert, SHOP, shopDatabase } from "./testing/shop-database";

const ready = await replicaDoorsReady();

const product = (uid: string, name_ar: string, fields: Record<string, string | number | null> = {}) => ({
  uid,
  name_ar,
  ...fields,
});

describe.skipIf(!ready)("product search", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    db = await shopDatabase(replicas);
    await insert(db, "products", [
      product("p-literal", "خصم 50%_\\ كامل"),
      product("p-near", "خصم 50 ابيض \\ جديد"),
      product("p-ahmad", "أحمد"),
      product("p-plain", "احمد"),
      product("p-tea", "شاي أخضر", { name_en: "Green tea", sku: "TEA-1", barcode: "6281000000011", plu: "42" }),
      product("p-teabox", "علبة شاي", { sku: "TEA-BOX", plu: "00077" }),
      product("p-juice", "عصير برتقال", { category_uid: "drinks" }),
      product("p-off", "شاي قديم", { is_active: 0 }),
      product("p-gone", "شاي محذوف", { deleted_at: "2025-01-01T00:00:00.000Z" }),
      product("p-other-shop", "شاي آخر", { tenant_id: "01JOTHERSHOP00000000000000" }),
    ]);
    await insert(db, "product_units", [
      { uid: "u-carton", product_uid: "p-juice", unit_name: "كرتونة", barcode: "6281000000999", conversion_factor: 12 },
    ]);
  });
  afterAll(() => replicas.close());

  const uids = async (text: string, options = {}) =>
    (await findProducts(db, SHOP, text, options)).map((hit) => hit.product.uid);

  it.each([
    ["finds the hamza spelling from the bare one", "احمد", ["p-ahmad", "p-plain"]],
    ["finds the bare spelling from the hamza one", "أحمد", ["p-ahmad", "p-plain"]],
    ["reads Arabic-Indic digits as a barcode", "٦٢٨١٠٠٠٠٠٠٠١١", ["p-tea"]],
    ["leaves out inactive, deleted and other shops' products", "شاي", ["p-teabox", "p-tea"]],
  ])("%s", async (_, text, expected) => {
    expect((await uids(text)).sort()).toEqual([...expected].sort());
  });

  it("asks the database with %, _ and \\ taken literally", async () => {
    const hits = await searchProducts(db, SHOP, "50%_\\");
    expect(hits.map((hit) => hit.product.uid)).toEqual(["p-literal"]);
  });

  it("puts the exact code first, then names that start with the text", async () => {
    expect(await uids("TEA-BOX")).toEqual(["p-teabox"]);
    // The English name contains "tea"; the box only matches by its SKU.
    expect(await uids("TEA")).toEqual(["p-tea", "p-teabox"]);
  });

  it("finds a unit's barcode and remembers the unit", async () => {
    const hits = await findProducts(db, SHOP, "6281000000999");
    expect(hits.map((h) => [h.product.uid, h.matchedUnitUid])).toEqual([["p-juice", "u-carton"]]);
  });

  it("applies the category filter after ranking", async () => {
    expect(await uids("", { categoryUid: "drinks" })).toEqual(["p-juice"]);
  });

  it.each([
    ["00042", "p-tea"],
    ["00077", "p-teabox"],
    ["TEA-1", "p-tea"],
    ["6281000000011", "p-tea"],
    ["99999", null],
  ])("finds the scale item %s", async (code, expected) => {
    expect((await findScaleItem(db, SHOP, code))?.uid ?? null).toBe(expected);
  });
});
