import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { replicaTables } from "../schema/tables";
import type { StatementDriver } from "../statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { freshShopDatabase, insertRows } from "../testing/shop-fixture";
import { searchProducts, type SearchOptions } from "./search";

const SHOP = "shop-1";
const GONE = { deleted_at: "2024-05-02T00:00:00Z" };

describe.skipIf(!(await replicaDoorsReady()))("product search through the real doors", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "products", [
      { uid: "milk", name_ar: "milk", barcode: "6281000000011", sku: "MLK-1", plu: "101" },
      { uid: "promo", name_ar: "promo", name_en: "Promo 50%_\\ pack", sku: "PRM" },
      // Matched by "50%" and "50%_\" only if their wildcards were left wild.
      { uid: "spoof", name_ar: "spoof", name_en: "Spoof 50%x\\ pack" },
      { uid: "rice", name_ar: "rice", name_en: "Rice 500g", sku: "RICE-50" },
      { uid: "unit-prod", name_ar: "unit prod", created_at: "2023-01-01T00:00:00Z" },
      { uid: "inactive", name_ar: "inactive", barcode: "6281000000028", is_active: 0 },
      { uid: "sleepy", name_ar: "sleepy", is_active: 0 },
      { uid: "zeta", name_ar: "zeta", barcode: "AB-12" },
      { uid: "alpha", name_ar: "alpha", name_en: "Case AB-12 spare" },
      { uid: "sku", name_ar: "sku", sku: "SKU12345X" },
      { uid: "deleted", name_ar: "deleted", barcode: "6281000000011", ...GONE },
    ]);
    await insertRows(db, "shop-2", "products", [{ uid: "foreign", name_ar: "foreign", barcode: "6281000000011" }]);
    await insertRows(db, SHOP, "product_units", [
      { uid: "u-a-dead", product_uid: "milk", barcode: "7000000000005", ...GONE },
      { uid: "u-box", product_uid: "unit-prod", barcode: "7000000000005", created_at: "2024-02-02T00:00:00Z" },
      { uid: "u-sleepy", product_uid: "sleepy", barcode: "7000000000012" },
      { uid: "u-tag", product_uid: "milk", barcode: "TAG-7" },
    ]);
  });
  afterAll(() => replicas.close());

  const search = async (text: string, options?: SearchOptions) =>
    (await searchProducts(db, SHOP, text, options)).map((hit) => [hit.product.uid, hit.matchedUnitUid]);

  it.each<{ label: string; text: string; options?: SearchOptions; hits: [string, string | null][] }>([
    { label: "a scanned product barcode, trimmed", text: " 6281000000011 ", hits: [["milk", null]] },
    { label: "a scanned unit barcode names its unit", text: "7000000000005", hits: [["unit-prod", "u-box"]] },
    { label: "an inactive product's barcode", text: "6281000000028", hits: [] },
    {
      label: "an inactive product's barcode, inactive asked for",
      text: "6281000000028",
      options: { includeInactive: true },
      hits: [["inactive", null]],
    },
    { label: "an inactive product's unit barcode", text: "7000000000012", hits: [] },
    {
      label: "an inactive product's unit barcode, inactive asked for",
      text: "7000000000012",
      options: { includeInactive: true },
      hits: [["sleepy", "u-sleepy"]],
    },
    { label: "a SKU", text: "MLK-1", hits: [["milk", null]] },
    { label: "a PLU", text: "101", hits: [["milk", null]] },
    { label: "five digits are a typed code, not a barcode", text: "12345", hits: [["sku", null]] },
    { label: "a percent sign is literal", text: "50%", hits: [["promo", null], ["spoof", null]] },
    { label: "percent, underscore and backslash are literal", text: "50%_\\", hits: [["promo", null]] },
    { label: "a product's own text barcode leads the name matches", text: "AB-12", hits: [["zeta", null], ["alpha", null]] },
    { label: "a unit's text barcode finds its product", text: "TAG-7", hits: [["milk", "u-tag"]] },
    {
      label: "no text: every product by name, up to the limit",
      text: "  ",
      options: { limit: 3 },
      hits: [["alpha", null], ["milk", null], ["promo", null]],
    },
  ])("$label", async ({ text, options, hits }) => {
    expect(await search(text, options)).toEqual(hits);
  });

  // Each turn of the page is one message of the bridge: the lookups a text needs go together.
  it.each([
    { label: "a scanned product barcode", text: "6281000000011", trips: 1 },
    { label: "a scanned barcode nothing owns", text: "9999999999999", trips: 2 },
    { label: "a unit's text barcode", text: "TAG-7", trips: 2 },
    { label: "a name", text: "rice", trips: 2 },
  ])("$label takes $trips round trips", async ({ text, trips }) => {
    const { turns } = await replicas.turns(() => searchProducts(db, SHOP, text));
    expect(turns.length).toBe(trips);
  });

  it("answers the product's own columns for a unit's barcode, not the unit's", async () => {
    const [hit] = await searchProducts(db, SHOP, "7000000000005");
    const declared = replicaTables.find((t) => t.name === "products")?.columns.map((c) => c.name) ?? [];
    expect(Object.keys(hit?.product ?? {}).sort()).toEqual([...declared].sort());
    expect(hit?.product).toMatchObject({ uid: "unit-prod", barcode: null, created_at: "2023-01-01T00:00:00Z" });
  });
});
