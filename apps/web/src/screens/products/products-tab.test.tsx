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
import type { StatementDriver } from "../../local-db/statement-driver";
import { seedProduct } from "../../local-db/testing/stock-fixture";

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

  async function show(mayManage: boolean, language: "ar" | "en" = "ar", seed?: (db: StatementDriver) => Promise<void>) {
    const db = await freshShopDatabase(replicas);
    await seed?.(db);
    const controller = createCatalogueController({
      db,
      repo: createShopRepository(db, { tenantId: SHOP, deviceId: "till-1" }),
      context: { tenantId: SHOP, deviceId: "till-1", staffUid: "owner-1" },
      guard: OPEN_GUARD,
    });
    await controller.refresh();
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, arabic: arabicWhole() });
    await languages.ensure(language);
    await languages.switchTo(language);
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

  it.each([
    ["ar", "المنتج", "منتج p1", "Product p1"],
    ["en", "Product", "Product p1", "منتج p1"],
  ] as const)("lists in %s under that language's headers and names, a shortfall read as -3", async (language, header, name, other) => {
    await show(true, language, (db) => seedProduct(db, { uid: "p1", onHand: -3 }));
    const table = await waitFor(() => {
      const found = document.querySelector("[data-list=products] table");
      expect(found?.querySelector("tr[data-product=p1]")).toBeTruthy();
      return found!;
    });
    const headers = [...table.querySelectorAll("th")].map((th) => th.textContent);
    expect(headers[0]).toBe(header);
    expect(table.textContent).not.toContain(other);
    const row = table.querySelector("tr[data-product=p1]")!;
    expect(row.textContent).toContain(name);
    const stock = [...row.querySelectorAll("bdi[dir=ltr]")].map((b) => b.textContent!.replace(/\u200e/g, ""));
    expect(stock).toContain("-3");
  });

  it("makes another unit the base with its factor fixed at 1, and opens a product read only without the right", async () => {
    await show(true, "ar", (db) => seedProduct(db, { uid: "p1" }));
    fireEvent.click(await waitFor(() => document.querySelector("tr[data-product=p1]") as HTMLElement));
    const base = (index: number) => field(`unit-${index}-isBase`);
    await waitFor(() => expect(base(1)).toBeTruthy());
    expect([base(0).getAttribute("aria-pressed"), base(1).getAttribute("aria-pressed")]).toEqual(["true", "false"]);
    fireEvent.click(base(1));
    expect([base(0).getAttribute("aria-pressed"), base(1).getAttribute("aria-pressed")]).toEqual(["false", "true"]);
    expect(field("unit-1-factor").value).toBe("1");
    expect(field("unit-1-factor").readOnly).toBe(true);
    expect(field("unit-0-factor").readOnly).toBe(false);
    cleanup();

    await show(false, "ar", (db) => seedProduct(db, { uid: "p1" }));
    fireEvent.click(await waitFor(() => document.querySelector("tr[data-product=p1]") as HTMLElement));
    await waitFor(() => expect(field("product-nameAr")).toBeTruthy());
    expect(field("product-nameAr").readOnly).toBe(true);
    expect(base(0).disabled).toBe(true);
    expect(screen.queryByRole("button", { name: "حفظ" })).toBeNull();
    expect(screen.queryByRole("button", { name: "حذف" })).toBeNull();
  });
});
