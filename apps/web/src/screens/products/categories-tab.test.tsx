// @vitest-environment happy-dom
// The categories tab as an owner uses it, in Arabic, over a real shop database: the editor is a dialog that
// says a refusal inside itself and closes once saved, and a kitchen station is chosen by its name.
import { cleanup, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { createCatalogueController } from "../../catalogue/catalogue-controller";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { createShopRepository } from "../../local-db/repository/shop-repository";
import { freshShopDatabase, insertRows } from "../../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { OPEN_GUARD } from "../../staff/guard-testing";
import { CategoriesTab } from "./categories-tab";

configure({ asyncUtilTimeout: 5_000 });
const SHOP = "shop-1";

describe.skipIf(!(await replicaDoorsReady()))("the categories tab", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  afterEach(async () => {
    cleanup();
    await new Promise((settled) => setTimeout(settled, 50));
  });

  it("refuses a nameless category inside the dialog and nowhere once closed, then saves one under its station and lists it", async () => {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "kitchen_stations", [{ uid: "st-grill", name: "الشواية" }]);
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
        <CategoriesTab controller={controller} db={db} tenantId={SHOP} mayManage />
      </LanguageProvider>,
    );
    const field = (name: string) => document.querySelector(`[name="${name}"]`) as HTMLInputElement;
    await screen.findByText("لا توجد تصنيفات بعد.");
    fireEvent.click(screen.getByRole("button", { name: "تصنيف جديد" }));
    const dialog = await screen.findByRole("dialog");
    fireEvent.submit(field("category-nameAr").form!);
    expect((await screen.findByText("اكتب اسم التصنيف بالعربية.")).closest("dialog")).toBe(dialog);
    // Closed, the dialog takes its refusal with it.
    fireEvent.click(screen.getByRole("button", { name: "رجوع" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.queryByText("اكتب اسم التصنيف بالعربية.")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "تصنيف جديد" }));
    await screen.findByRole("dialog");
    fireEvent.change(field("category-nameAr"), { target: { value: "مشويات" } });
    const station = await waitFor(() => {
      const options = [...field("category-station").querySelectorAll("option")].map((o) => o.textContent);
      expect(options).toContain("الشواية");
      return field("category-station");
    });
    fireEvent.change(station, { target: { value: "st-grill" } });
    fireEvent.submit(field("category-nameAr").form!);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const row = await waitFor(() => document.querySelector("[data-list=categories] tr[data-category]") as HTMLElement);
    expect(row.textContent).toContain("مشويات");
    expect(row.textContent).toContain("الشواية");
    expect(await db.all(`SELECT "name_ar", "kitchen_station_uid" FROM "categories"`)).toEqual([{ name_ar: "مشويات", kitchen_station_uid: "st-grill" }]);
  });
});
