// @vitest-environment happy-dom
// The shifts screen as the owner and a cashier use it by keyboard, in Arabic, over a real shop database.
import { cleanup, configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { formatMinor } from "../../i18n/number-format";
import { recordExpense } from "../../local-db/repository/expenses";
import { createShopRepository } from "../../local-db/repository/shop-repository";
import type { StatementDriver } from "../../local-db/statement-driver";
import { cashSale, saleLine, SAR } from "../../local-db/testing/sale-fixture";
import { insert, SHOP, shopDatabase } from "../../sales/testing/shop-database";
import { createShiftsController } from "../../shifts/shifts-controller";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { ShiftsView } from "./shifts-view";

const DEVICE = "till-1";
// Each step waits on real database round trips; a loaded machine needs more than the default second.
configure({ asyncUtilTimeout: 5_000 });

describe.skipIf(!(await replicaDoorsReady()))("the shifts screen", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = await shopDatabase(replicas);
    await insert(db, "store_settings", [{ uid: "blind", key: "shifts.blind_count", value: "true" }]);
  });
  afterEach(async () => {
    cleanup();
    await new Promise((settled) => setTimeout(settled, 50));
  });

  function show(role: string, staffUid = "owner-1") {
    const context = { db, tenantId: SHOP, deviceId: DEVICE, staffUid, currency: "SAR" as const, now: () => new Date(), newId: () => crypto.randomUUID() };
    const controller = createShiftsController({
      context,
      staff: { uid: staffUid, role },
      attestations: () => [],
      recordExpense: (expense) => recordExpense(db, context, expense),
      printer: null,
      presentation: () => Promise.reject(new Error("no report is printed without a printer")),
    });
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
    render(
      <LanguageProvider controller={languages}>
        <ShiftsView controller={controller} signedIn mayOpen={role !== "cashier"} mayClose={role !== "cashier"} />
      </LanguageProvider>,
    );
    return controller;
  }

  const field = (name: string) => document.querySelector(`[name="${name}"]`) as HTMLInputElement;
  const type = (name: string, text: string) => fireEvent.change(field(name), { target: { value: text } });
  const figure = (name: string) => document.querySelector(`[data-figure="${name}"] bdi`)?.textContent ?? null;

  it("opens with a float, counts blind, confirms the close and reports that no printer prints the report", async () => {
    const controller = show("owner");
    await screen.findByText("فتح وردية");
    expect(document.activeElement).toBe(field("opening-cash"));
    type("opening-cash", "100");
    fireEvent.submit(field("opening-cash").form!);
    await screen.findByText("فُتحت الوردية.");
    const shiftUid = controller.getState().current!.shift.uid;
    await createShopRepository(db, { tenantId: SHOP, deviceId: DEVICE }).recordSale(
      cashSale([saleLine({ qty: 1, unitPrice: 8_000 })], { shiftUid, payments: [{ method: "cash", amount: SAR(10_000) }], soldAt: new Date().toISOString() }),
    );
    await controller.refresh();
    await waitFor(() => expect(figure("expected")).toBe("180.00"));

    expect(within(document.querySelector('[data-figure="close-expected"]')!).getByText("يظهر بعد إدخال العدّ")).toBeTruthy();
    expect(field("counted-cash").value).toBe("");
    const close = screen.getByRole("button", { name: "إغلاق الوردية" }) as HTMLButtonElement;
    expect(close.disabled).toBe(true);
    type("counted-cash", "179");
    expect(figure("close-expected")).toBe("180.00");
    expect(document.querySelector('[data-figure="close-variance"]')).toBeNull();
    fireEvent.submit(field("counted-cash").form!);

    const dialog = await screen.findByRole("dialog");
    expect([figure("confirm-expected"), figure("confirm-counted"), figure("confirm-variance")]).toEqual(["180.00", "179.00", formatMinor(-100, "ar")]);
    expect(within(dialog).queryByRole("textbox")).toBeNull();
    fireEvent.click(within(dialog).getByRole("button", { name: "أغلق الوردية" }));
    await screen.findByText("أُغلقت الوردية.");
    expect(await db.get(`SELECT "status", "closing_cash", "expected_cash" FROM "shifts"`)).toEqual({ status: "closed", closing_cash: 17_900, expected_cash: 18_000 });

    await screen.findByText("فتح وردية");
    fireEvent.click(screen.getByRole("button", { name: "طباعة التقرير" }));
    await screen.findByText("لا توجد على هذا الجهاز طابعة لتقرير الوردية.");
  });

  it("asks for the reason of a difference over the limit before it closes", async () => {
    const controller = show("manager");
    await screen.findByText("فتح وردية");
    type("opening-cash", "50");
    fireEvent.submit(field("opening-cash").form!);
    await screen.findByText("فُتحت الوردية.");
    type("counted-cash", "40");
    fireEvent.submit(field("counted-cash").form!);
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("الفرق أكبر من حد المتجر (5.00).")).toBeTruthy();
    const confirm = within(dialog).getByRole("button", { name: "أغلق الوردية" }) as HTMLButtonElement;
    expect(confirm.disabled).toBe(true);
    expect(document.activeElement).toBe(field("variance-note"));
    fireEvent.change(field("variance-note"), { target: { value: "ورقة ممزقة" } });
    fireEvent.click(confirm);
    await screen.findByText("أُغلقت الوردية.");
    expect(controller.getState().pending.map((s) => s.varianceNote)).toEqual(["ورقة ممزقة"]);
    expect(screen.getByText("فروق بانتظار الاعتماد")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "اعتماد" }));
    await screen.findByText("تسجيل الدخول دون إنترنت لا يكفي لاعتماد فرق. سجّل الدخول كمدير وأنت متصل.");
  });

  it("lets a cashier record a drawer expense, asking again above the expected cash, but not open or close", async () => {
    show("cashier", "cash-1");
    await screen.findByText("فتح الوردية للمدير أو المالك.");
    cleanup();
    await insert(db, "shifts", [{ uid: "s1", staff_uid: "owner-1", status: "open", opened_at: new Date().toISOString(), device_uid: DEVICE, opening_cash: 2_000 }]);
    show("cashier", "cash-1");
    await screen.findByText("الإغلاق للمدير أو المالك.");
    expect(screen.queryByRole("button", { name: "إغلاق الوردية" })).toBeNull();
    type("expense-title", "ثلج");
    type("expense-amount", "25");
    fireEvent.submit(field("expense-amount").form!);
    const ask = await screen.findByRole("alertdialog");
    expect(within(ask).getByText("المبلغ أكبر من النقد المتوقع في الدرج (20.00). هل تسجله رغم ذلك؟")).toBeTruthy();
    expect(await db.all(`SELECT "uid" FROM "expenses"`)).toEqual([]);
    fireEvent.submit(field("expense-amount").form!);
    await screen.findByText("سُجّل المصروف.");
    expect(await db.get(`SELECT "amount", "shift_uid", "staff_uid", "payment_method" FROM "expenses"`)).toEqual({ amount: 2_500, shift_uid: "s1", staff_uid: "cash-1", payment_method: "cash" });
    await waitFor(() => expect(figure("expected")).toBe(formatMinor(-500, "ar")));
  });

  it("warns of several open shifts and marks the earliest as closing first", async () => {
    await insert(db, "shifts", [
      { uid: "late", staff_uid: "owner-1", status: "open", opened_at: "2024-05-01T09:00:00.000Z", device_uid: DEVICE },
      { uid: "early", staff_uid: "owner-1", status: "open", opened_at: "2024-05-01T07:00:00.000Z", device_uid: DEVICE },
    ]);
    show("owner");
    const warning = await screen.findByText("عدد الورديات المفتوحة على هذا الجهاز: 2");
    const items = within(warning.parentElement!).getAllByRole("listitem");
    expect(items.map((li) => li.textContent?.includes("تُغلق أولاً"))).toEqual([true, false]);
  });
});
