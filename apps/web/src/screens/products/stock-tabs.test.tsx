// @vitest-environment happy-dom
// The inventory and stocktake tabs as a manager uses them, in Arabic, over a real shop database.
import { cleanup, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { addDays, localDate } from "../../common/local-date";
import { createPurchasingRepository, createStockRepository } from "../../local-db/repository/stock-writes/repositories";
import type { StatementDriver } from "../../local-db/statement-driver";
import { freshShopDatabase, insertRows } from "../../local-db/testing/shop-fixture";
import { context, seedProduct, SHOP } from "../../local-db/testing/stock-fixture";
import { createPurchasingActions } from "../../purchasing/purchasing-actions";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import type { StoreSetup } from "../purchases/store-setup";
import { InventoryTab } from "./inventory-tab";
import { StocktakeTab } from "./stocktake-tab";
import { guardOf } from "../../staff/guard-testing";

configure({ asyncUtilTimeout: 5_000 });

const daysFromToday = (days: number) => addDays(localDate(), days)!;

describe.skipIf(!(await replicaDoorsReady()))("the inventory and stocktake tabs", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  afterEach(async () => {
    cleanup();
    await new Promise((settled) => setTimeout(settled, 50));
  });

  function show(db: StatementDriver, tab: "inventory" | "stocktake", may = { inventory: true, stocktake: true }) {
    const purchasing = createPurchasingRepository(db, context());
    const setup: StoreSetup = {
      currency: "SAR",
      purchasing,
      stock: createStockRepository(db, context({ now: () => new Date() })),
      actions: createPurchasingActions({ repo: purchasing, guard: guardOf("viewer", "shop-1"), openShiftUid: async () => null }),
      mayManagePurchasing: false,
      mayUpdateInventory: may.inventory,
      mayStocktake: may.stocktake,
    };
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
    render(<LanguageProvider controller={languages}>{tab === "inventory" ? <InventoryTab setup={setup} /> : <StocktakeTab setup={setup} />}</LanguageProvider>);
  }
  const field = (name: string) => document.querySelector(`[name="${name}"]`) as HTMLInputElement;
  const type = (name: string, text: string) => fireEvent.change(field(name), { target: { value: text } });
  const found = (selector: string) => {
    const element = document.querySelector(selector);
    if (!element) throw new Error(`nothing matches ${selector}`);
    return element;
  };
  // The table's rows, without the line that says it is empty.
  const rowsOf = (table: string) => [...document.querySelectorAll(`[data-table="${table}"] tbody tr`)].filter((row) => !row.querySelector(".wn-table-empty"));

  it("lists batches expiring within the shop's window, expired first, and writes one off", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { uid: "p1" });
    await insertRows(db, SHOP, "product_batches", [
      { uid: "b-old", product_uid: "p1", batch_number: "OLD", expiry_date: daysFromToday(-3) },
      { uid: "b-soon", product_uid: "p1", batch_number: "SOON", expiry_date: daysFromToday(5) },
      { uid: "b-far", product_uid: "p1", batch_number: "FAR", expiry_date: daysFromToday(40) },
    ]);
    await insertRows(db, SHOP, "stock_movements", ["b-old", "b-soon", "b-far"].map((batch) => ({ uid: `m-${batch}`, product_uid: "p1", qty_delta: 2, reason: "purchase", batch_uid: batch })));
    show(db, "inventory");
    fireEvent.click(screen.getByRole("tab", { name: "قريبة الانتهاء" }));
    await waitFor(() => expect(rowsOf("expiring").map((r) => r.getAttribute("data-batch"))).toEqual(["OLD", "SOON"]));
    expect(rowsOf("expiring")[0]!.textContent).toContain("انتهت منذ 3 يوم");
    expect(rowsOf("expiring")[1]!.textContent).toContain("خلال 5 يوم");
    type("expiry-window", "60");
    await waitFor(() => expect(rowsOf("expiring")).toHaveLength(3));
    fireEvent.click(rowsOf("expiring")[0]!.querySelector("button")!);
    await waitFor(() => expect(rowsOf("expiring").map((r) => r.getAttribute("data-batch"))).toEqual(["SOON", "FAR"]));
    expect(await db.all(`SELECT "qty_delta", "reason" FROM "stock_movements" WHERE "batch_uid" = 'b-old' ORDER BY "created_at"`)).toEqual([
      { qty_delta: 2, reason: "purchase" },
      { qty_delta: -2, reason: "expiry" },
    ]);
    fireEvent.click(screen.getByRole("tab", { name: "كل التشغيلات" }));
    await waitFor(() => expect(rowsOf("batch-overview").map((r) => r.getAttribute("data-batch"))).toEqual(["OLD", "SOON", "FAR"]));
  });

  it("shows stock short of zero and in thousands as Arabic readers read figures, left to right", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { uid: "p1", onHand: -1 });
    await seedProduct(db, { uid: "p2", onHand: 1234.5 });
    show(db, "inventory");
    const onHand = async (uid: string) => {
      const cell = await waitFor(() => found(`[data-product="${uid}"] [data-figure="on-hand"] bdi`));
      expect(cell.getAttribute("dir")).toBe("ltr");
      return cell.textContent!.replace(/\u200e/g, "");
    };
    expect(await onHand("p1")).toBe("-1");
    expect(await onHand("p2")).toBe("1,234.5");
  });

  it("starts a stocktake of products chosen by search and by scan, and words a refused scan in Arabic", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { uid: "p1", onHand: 10, barcode: "6281000000011" });
    await seedProduct(db, { uid: "p2", onHand: 4 });
    await seedProduct(db, { uid: "p3", onHand: 1 });
    show(db, "stocktake", { inventory: true, stocktake: true });
    const scope = await waitFor(() => found("[name=stocktake-scope]"));
    fireEvent.change(scope, { target: { value: "products" } });
    fireEvent.click(screen.getByRole("button", { name: "بدء جرد" }));
    await screen.findByText("اختر منتجًا واحدًا على الأقل للعدّ.");
    type("stocktake-product", "منتج p2");
    fireEvent.click(await waitFor(() => found("[data-list=product-hits] [data-product=p2] button")));
    type("stocktake-product", "6281000000011");
    fireEvent.keyDown(field("stocktake-product"), { key: "Enter" });
    await waitFor(() => expect([...document.querySelectorAll("[data-list=chosen-products] li")].map((li) => li.getAttribute("data-product"))).toEqual(["p2", "p1"]));
    fireEvent.click(screen.getByRole("button", { name: "بدء جرد" }));
    await waitFor(() => expect(rowsOf("count-lines").map((r) => r.getAttribute("data-line"))).toEqual(["p1", "p2"]));
    expect(await db.all(`SELECT "product_uid", "system_qty" FROM "stocktake_items" ORDER BY "product_uid"`)).toEqual([
      { product_uid: "p1", system_qty: 10 },
      { product_uid: "p2", system_qty: 4 },
    ]);
    await db.run(`UPDATE "stocktakes" SET "status" = 'canceled'`);
    type("stocktake-scan", "6281000000011");
    fireEvent.submit(field("stocktake-scan").form!);
    await screen.findByText("لم يُحفظ العدّ: هذا الجرد مُرحّل أو ملغى: أُغلق العدّ فيه.");
  });

  it("shows a stocktake to one without the right to count, with nothing offered that writes", async () => {
    const db = await freshShopDatabase(replicas);
    await seedProduct(db, { uid: "p1", onHand: 2 });
    await createStockRepository(db, context({ now: () => new Date() })).startStocktake({ scope: { kind: "all" }, notes: "", confirmOverlap: false });
    show(db, "stocktake", { inventory: true, stocktake: false });
    expect(screen.queryByRole("button", { name: "بدء جرد" })).toBeNull();
    fireEvent.click(await screen.findByRole("button", { name: "فتح" }));
    await waitFor(() => expect(rowsOf("count-lines").map((r) => r.getAttribute("data-line"))).toEqual(["p1"]));
    expect(document.querySelector("[name=stocktake-scan]")).toBeNull();
    expect(rowsOf("count-lines")[0]!.querySelector("input, button")).toBeNull();
    expect(screen.queryByRole("button", { name: "ترحيل الجرد" })).toBeNull();
    expect(screen.queryByRole("button", { name: "إلغاء الجرد" })).toBeNull();
  });
});
