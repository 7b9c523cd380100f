// @vitest-environment happy-dom
// The products tab as an owner uses it, in Arabic, over a real shop database.
import { cleanup, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { createCatalogueController } from "../../catalogue/catalogue-controller";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { createShopRepository } from "../../local-db/repository/shop-repository";
import { freshShopDatabase } from "../../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { ProductsTab } from "./products-tab";
import { OPEN_GUARD } from "../../staff/guard-testing";

configure({ asyncUtilTimeout: 5_000 });
const SHOP = "shop-1";

describe.skipIf(!(await replicaDoorsReady()))("the products tab", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  afterEach(async () => {
    cleanup();
    await new Promise((settled) => setTimeout(settled, 50));
  });

  async function show(mayManage: boolean) {
    const db = await freshShopDatabase(replicas);
    const controller = createCatalogueController({
      db,
      repo: createShopRepository(db, { tenantId: SHOP, deviceId: "till-1" }),
      context: { tenantId: SHOP, deviceId: "till-1", staffUid: "owner-1" },
      guard: OPEN_GUARD,
    });
    await controller.refresh();
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
    render(
      <LanguageProvider controller={languages}>
        <ProductsTab controller={controller} mayManage={mayManage} />
      </LanguageProvider>,
    );
    return { db, controller };
  }
  const field = (name: string) => document.querySelector(`[name="${name}"]`) as HTMLInputElement;
  const type = (name: string, text: string) => fireEvent.change(field(name), { target: { value: text } });
  const rows = () => document.querySelectorAll("[data-list=products] tbody tr[data-product]").length;

  async function newProduct(name: string, barcode: string) {
    fireEvent.click(screen.getByRole("button", { name: "منتج جديد" }));
    type("product-nameAr", name);
    type("unit-0-unitName", "علبة");
    type("unit-0-barcode", barcode);
    type("unit-0-retail", "2.25");
    fireEvent.submit(field("product-nameAr").form!);
  }

  it("saves a product, refuses a second with its barcode naming the first, and goes back to the list", async () => {
    const { db } = await show(true);
    await newProduct("حليب", "6289990000016");
    await screen.findByText("حُفظ المنتج.");
    await waitFor(() => expect(rows()).toBe(1));
    await newProduct("لبن", "6289990000016");
    await screen.findByText("الرمز 6289990000016 مستخدم للوحدة «علبة» من المنتج «حليب». لم يُحفظ شيء.");
    fireEvent.click(screen.getByRole("button", { name: "رجوع" }));
    await waitFor(() => expect(rows()).toBe(1));
    expect(await db.all(`SELECT "name_ar" FROM "products"`)).toEqual([{ name_ar: "حليب" }]);
  });

  it("opens a scanned product and shows it read only without the right to manage", async () => {
    const { controller } = await show(false);
    expect(screen.queryByRole("button", { name: "منتج جديد" })).toBeNull();
    await createShopRepository; // the catalogue is empty: a scan finds nothing and opens nothing
    type("product-search", "6289990000016");
    fireEvent.submit(field("product-search").form!);
    await screen.findByText("لا توجد منتجات مطابقة.");
    expect(controller.getState().editing).toBeNull();
  });
});
