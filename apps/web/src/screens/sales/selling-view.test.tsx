// @vitest-environment happy-dom
// The selling screen as a cashier with a keyboard-wedge scanner uses it: digits and Enter into the
// focused field, F2 to pay, the cash amount typed, Enter to complete.
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { ShopContext, type OpenShop } from "../../app/shop/shop-context";
import { ApiNetworkError } from "../../cloud/errors";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { createShopRepository } from "../../local-db/repository/shop-repository";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { DonationSettings } from "../../sales/donation";
import type { OnlineOrder } from "../../sales/online-order";
import { money } from "../../common/money";
import { giftCardCodeHash } from "../../sales/gift-card-code";
import type { SaleHandoff, PostOutcome } from "../../sales/selling-state";
import type { SellingDeps } from "../../sales/selling-controller";
import { AT, insert, SHOP, shopDatabase } from "../../sales/testing/shop-database";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { SellingView } from "./selling-view";

const ready = await replicaDoorsReady();
const WATER = "6281001000017";
const JUICE = "6281001000024";

describe.skipIf(!ready)("the selling screen", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = await shopDatabase(replicas);
    await insert(db, "products", [
      { uid: "water", name_ar: "ماء", barcode: WATER },
      { uid: "juice", name_ar: "عصير", barcode: JUICE },
    ]);
    await insert(db, "product_units", [
      { uid: "water-piece", product_uid: "water", unit_name: "piece", price_retail: 100, is_base_unit: 1 },
      { uid: "juice-piece", product_uid: "juice", unit_name: "piece", price_retail: 350, is_base_unit: 1 },
    ]);
  });
  afterEach(async () => {
    cleanup();
    await new Promise((settled) => setTimeout(settled, 50));
  });

  function show(
    postSale: (handoff: SaleHandoff) => Promise<PostOutcome<string>>,
    role = "cashier",
    donation: DonationSettings | null = null,
    onlineInbox?: () => Promise<readonly OnlineOrder[]>,
  ) {
    const deps: SellingDeps<string> = {
      db,
      tenantId: SHOP,
      branchUid: SHOP,
      deviceUid: "device",
      settings: {
        country: "SA",
        currency: "SAR",
        tax: { ratePercent: 15, inclusive: true },
        loyalty: { enabled: false, minorUnitsPerPoint: 100, pointValue: 1, minRedeemPoints: 0 },
        donation,
      },
      stock: createShopRepository(db, { tenantId: SHOP, deviceId: "device" }),
      language: "ar",
      staff: { uid: "cashier", role },
      attested: () => true,
      postSale,
      now: () => new Date(AT),
    };
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
    const shop = { tenantId: SHOP, deviceId: "device", handle: { driver: db } } as unknown as OpenShop;
    render(
      <LanguageProvider controller={languages}>
        <ShopContext.Provider value={shop}>
          <SellingView deps={deps} describe={(sale) => ({ invoiceNumber: sale, changeDue: money(550, "SAR") })} onlineInbox={onlineInbox} />
        </ShopContext.Provider>
      </LanguageProvider>,
    );
  }

  const focused = () => document.activeElement as HTMLInputElement;
  const typeFocused = (text: string) => {
    fireEvent.change(focused(), { target: { value: text } });
    fireEvent.keyDown(focused(), { key: "Enter" });
  };
  /** Scans both items and opens the payment dialog with F2. */
  const scanBothAndPay = async () => {
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    typeFocused(JUICE);
    typeFocused(WATER);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
    fireEvent.keyDown(focused(), { key: "F2" });
    await screen.findByRole("dialog");
  };
  const figure = (name: string) => document.querySelector(`[data-figure="${name}"] dd, [data-figure="${name}"] bdi`)?.textContent;

  it("types the cash on the keypad without taking the focus from the amount, and Escape gives the scan field back", async () => {
    const postSale = vi.fn(async (_handoff: SaleHandoff): Promise<PostOutcome<string>> => ({ status: "posted", sale: "NKL-260101-0002" }));
    show(postSale);
    await scanBothAndPay();
    const amount = focused();
    expect(amount.name).toBe("tender-0");
    const keypad = screen.getByRole("group", { name: "لوحة الأرقام" });
    for (const key of ["1", "0", ".", "0", "0", "0"]) {
      const button = keypad.querySelector(`[data-key="${key}"]`)!;
      fireEvent.mouseDown(button);
      fireEvent.click(button);
    }
    // The third decimal is refused: money has two.
    expect(amount.value).toBe("10.00");
    expect(focused()).toBe(amount);
    expect(figure("change")).toBe("5.50");
    fireEvent.keyDown(amount, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(focused().id).toBe("wn-scan-input");
    expect(postSale).not.toHaveBeenCalled();
  });

  it("takes a paid storefront order by F7, pays it online and links it to the sale", async () => {
    const order: OnlineOrder = {
      uid: "order-1",
      status: "ready",
      invoiceUid: null,
      customerName: "سارة",
      total: 450,
      items: [
        { name: "ماء", quantity: 1, price: 100, productUid: "water", unitUid: "water-piece" },
        { name: "عصير", quantity: 1, price: 350, productUid: "juice" },
      ],
      placedAt: AT,
      rejectReason: null,
      paid: true,
    };
    const cancelled: OnlineOrder = { ...order, uid: "order-2", status: "cancelled" };
    const postSale = vi.fn(async (_handoff: SaleHandoff): Promise<PostOutcome<string>> => ({ status: "posted", sale: "NKL-260101-0002" }));
    show(postSale, "cashier", null, async () => [cancelled, order]);
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    fireEvent.keyDown(focused(), { key: "F7" });
    const dialog = await screen.findByRole("dialog");
    // Only what can still be sold is offered, and the first offer has the focus.
    await waitFor(() => expect(dialog.querySelectorAll("[data-order]")).toHaveLength(1));
    expect(focused().name).toBe("take-order");
    fireEvent.click(focused());
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
    expect(screen.getByText("أُضيف الطلب الإلكتروني إلى البيع.")).toBeTruthy();
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    fireEvent.keyDown(focused(), { key: "F2" });
    await screen.findByRole("dialog");
    expect((document.querySelector('[name="tender-0"]') as HTMLInputElement).value).toBe("4.50");
    fireEvent.submit(focused().form!);
    await waitFor(() => expect(postSale).toHaveBeenCalledTimes(1));
    const handoff = postSale.mock.calls[0]![0];
    expect(handoff.tenders).toEqual([{ method: "online", amount: money(450, "SAR") }]);
    expect(handoff.links).toEqual({ onlineOrder: { orderUid: "order-1", paid: true } });
  });

  it("says the server cannot be reached when the online orders cannot be asked for", async () => {
    show(vi.fn(), "cashier", null, () => Promise.reject(new ApiNetworkError(new Error("offline"))));
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    fireEvent.click(screen.getByRole("button", { name: /الطلبات الإلكترونية/ }));
    expect(await screen.findByText("تعذّر الوصول إلى الخادم: الطلبات الإلكترونية تحتاج إلى الإنترنت.")).toBeTruthy();
  });

  it("says on the line itself that the shelf holds less than the cart asks for", async () => {
    await insert(db, "stock_movements", [{ uid: "m1", product_uid: "juice", qty_delta: 5, reason: "purchase" }]);
    show(vi.fn());
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    typeFocused(WATER);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(1));
    typeFocused(JUICE);
    await waitFor(() => expect(document.querySelector("tbody tr")?.textContent).toContain("المتاح 0 فقط من ماء"));
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
    expect(document.querySelectorAll("tbody tr")[1]?.textContent).not.toContain("المتاح");
    expect(document.querySelector(".wn-notices")?.textContent).not.toContain("المتاح");
  });

  it("scans two items, takes 10.00 cash by keyboard and gives 5.50 change", async () => {
    const postSale = vi.fn(async (_handoff: SaleHandoff): Promise<PostOutcome<string>> => ({ status: "posted", sale: "NKL-260101-0001" }));
    show(postSale);
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    typeFocused(WATER);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(1));
    typeFocused(JUICE);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
    expect(figure("total")).toBe("4.50");
    expect(focused().id).toBe("wn-scan-input");

    fireEvent.keyDown(focused(), { key: "F2" });
    await screen.findByRole("dialog");
    expect(focused().name).toBe("tender-0");
    fireEvent.change(focused(), { target: { value: "10.00" } });
    expect(figure("change")).toBe("5.50");
    fireEvent.submit(focused().form!);

    await waitFor(() => expect(postSale).toHaveBeenCalledTimes(1));
    const handoff = postSale.mock.calls[0]![0];
    expect(handoff.tenders).toEqual([{ method: "cash", amount: money(1000, "SAR") }]);
    expect(handoff.cart.lines.map((l) => l.productUid)).toEqual(["water", "juice"]);
    expect(await screen.findByText("NKL-260101-0001")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "بيع جديد" }));
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    expect(document.querySelectorAll("tbody tr")).toHaveLength(0);
  });

  it("pays part with a gift card by keyboard: F8, the code and Enter, the rest in cash", async () => {
    await insert(db, "gift_cards", [{ uid: "g1", code_hash: await giftCardCodeHash("GIFT70001111"), last4: "1111", issued_amount: 300, currency: "SAR" }]);
    await insert(db, "stored_value_ledger", [{ uid: "l1", holder_kind: "gift_card", holder_uid: "g1", amount_delta: 300, currency: "SAR", reason: "issue" }]);
    const postSale = vi.fn(async (_handoff: SaleHandoff): Promise<PostOutcome<string>> => ({ status: "posted", sale: "NKL-260101-0003" }));
    show(postSale);
    await scanBothAndPay();

    // Escape closes the field, not the dialog, and the dialog's keys still reach it.
    fireEvent.keyDown(focused(), { key: "F8" });
    await waitFor(() => expect(focused().name).toBe("gift-card-code"));
    fireEvent.keyDown(focused(), { key: "Escape" });
    await waitFor(() => expect(focused().name).toBe("tender-0"));
    expect(screen.getByRole("dialog")).toBeTruthy();

    fireEvent.keyDown(focused(), { key: "F8" });
    await waitFor(() => expect(focused().name).toBe("gift-card-code"));
    typeFocused("gift-7000-0000");
    expect((await screen.findByRole("alert")).textContent).toBe("لا توجد بطاقة هدية بهذا الرمز.");
    typeFocused("gift 7000 1111");
    await waitFor(() => expect(focused().name).toBe("tender-1"));
    expect(focused().value).toBe("3.00");
    expect(document.querySelector("[data-gift-card]")?.textContent).toContain("1111");
    expect(postSale).not.toHaveBeenCalled();

    fireEvent.change(document.querySelector("[name=tender-0]")!, { target: { value: "1.50" } });
    fireEvent.submit(focused().form!);
    await waitFor(() => expect(postSale).toHaveBeenCalledTimes(1));
    expect(postSale.mock.calls[0]![0].tenders).toEqual([
      { method: "cash", amount: money(150, "SAR") },
      { method: "store_credit", amount: money(300, "SAR"), refNumber: "sv:gift_card:g1:1111" },
    ]);
  });

  it.each([
    ["4.00", "المبلغ المدفوع أقل من المستحق."],
    ["1O", null],
  ])("does not complete on %j", async (typed, error) => {
    const postSale = vi.fn();
    show(postSale);
    await scanBothAndPay();
    fireEvent.change(focused(), { target: { value: typed } });
    expect((screen.getByRole("button", { name: "إتمام البيع" }) as HTMLButtonElement).disabled).toBe(true);
    if (error) expect(screen.getByRole("alert").textContent).toContain(error);
    fireEvent.submit(focused().form!);
    expect(postSale).not.toHaveBeenCalled();
  });

  it("the customer rounds up for charity: the due grows and the donation goes with the sale", async () => {
    const postSale = vi.fn(async (_handoff: SaleHandoff): Promise<PostOutcome<string>> => ({ status: "posted", sale: "NKL-260101-0001" }));
    show(postSale, "cashier", { enabled: true, roundTo: 5, partnerId: null, name: { nameAr: "بنك الطعام", nameEn: "Food bank" } });
    await scanBothAndPay();
    fireEvent.click(screen.getByRole("checkbox", { name: /بنك الطعام/ }));
    expect(document.querySelector(".wn-due bdi")?.textContent).toBe("5.00");
    fireEvent.change(screen.getByRole("textbox", { name: "المبلغ" }), { target: { value: "5" } });
    fireEvent.submit(document.querySelector("form")!);
    await waitFor(() => expect(postSale).toHaveBeenCalledTimes(1));
    expect(postSale.mock.calls[0]![0].donation).toEqual(money(50, "SAR"));
  });

  it("shows a refusal of the posting and keeps the cart", async () => {
    show(async () => ({ status: "refused", notice: { key: "errors.saveFailed" } }));
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    typeFocused(WATER);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(1));
    fireEvent.keyDown(focused(), { key: "F2" });
    await screen.findByRole("dialog");
    fireEvent.change(focused(), { target: { value: "1" } });
    fireEvent.submit(focused().form!);
    await waitFor(() => expect(screen.getByRole("dialog").textContent).toContain("تعذّر حفظ الفاتورة. لم يُسجَّل شيء."));
    expect(document.querySelectorAll("tbody tr")).toHaveLength(1);
  });

  it("a typed word searches, the arrow keys pick a result and Enter adds it", async () => {
    show(vi.fn());
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    fireEvent.change(focused(), { target: { value: "عصير" } });
    const results = await screen.findByRole("listbox");
    await waitFor(() => expect(within(results).getAllByRole("option").map((o) => o.textContent)).toEqual([`عصير ${JUICE}`]));
    // The results reach the field a moment after they are drawn; pressing again stays on the one result.
    await waitFor(() => {
      fireEvent.keyDown(focused(), { key: "ArrowDown" });
      expect(within(results).getByRole("option").getAttribute("aria-selected")).toBe("true");
    });
    fireEvent.keyDown(focused(), { key: "Enter" });
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(1));
    expect(document.querySelector("tbody tr")!.textContent).toContain("عصير");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("an unknown code says so and the field keeps the focus", async () => {
    show(vi.fn());
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    typeFocused("0000000000000");
    expect(await screen.findByText("لا يوجد منتج بالرمز 0000000000000.")).toBeTruthy();
    expect(focused().id).toBe("wn-scan-input");
    fireEvent.click(screen.getByRole("button", { name: "إخفاء" }));
    await waitFor(() => expect(screen.queryByText("لا يوجد منتج بالرمز 0000000000000.")).toBeNull());
  });

  // A real click leaves the focus on what was clicked, and Enter in a side field leaves it there:
  // a scan right after must still reach the scan field.
  const click = (element: HTMLElement) => {
    element.focus();
    fireEvent.click(element);
  };
  it.each([
    [
      "a notice is dismissed",
      async () => {
        typeFocused("0000000000000");
        click(await screen.findByRole("button", { name: "إخفاء" }));
      },
    ],
    [
      "the held orders are looked at and closed",
      async () => {
        click(screen.getByRole("button", { name: /الفواتير المعلّقة/ }));
        const dialog = await screen.findByRole("dialog");
        click(within(dialog).getAllByRole("button").at(-1)!);
        await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
      },
    ],
  ])("the scan field has the focus again after %s", async (_, act) => {
    show(vi.fn());
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    typeFocused(WATER);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(1));
    await act();
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    typeFocused(JUICE);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
  });

  it.each([
    ["cashier", false, true],
    ["manager", true, true],
  ])("a %s is offered the typed price: %s, discounts: %s", async (role, price, discount) => {
    show(vi.fn(), role);
    await waitFor(() => expect(focused().id).toBe("wn-scan-input"));
    typeFocused(WATER);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(1));
    fireEvent.click(document.querySelector("tbody tr")!);
    expect(screen.queryByLabelText("سعر يدوي") !== null).toBe(price);
    expect(screen.queryByText(/خصم على الفاتورة/) !== null).toBe(discount);
  });
});
