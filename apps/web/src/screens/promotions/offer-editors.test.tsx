// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import ar from "../../i18n/bundles/ar/promotions.json";
import en from "../../i18n/bundles/en/promotions.json";
import app from "../../i18n/bundles/en/app.json";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { CouponDraft } from "../../promotions/promotion-writes";
import type { PromotionsController, PromotionsMessage, PromotionsState } from "../../promotions/promotions-controller";
import { CouponEditor } from "./coupon-editor";
import { CouponsTab } from "./coupons-tab";
import { RulesTab } from "./rules-tab";

afterEach(cleanup);

const STORED = { uid: "c1", code: "EID", type: "fixed", value: 1250, min_purchase: 5000, max_uses: 3, starts_at: "2026-05-01", ends_at: null, is_active: 1 };

async function translated(language: "ar" | "en") {
  const i18n = i18next.createInstance();
  await i18n.use(initReactI18next).init({ lng: language, resources: { ar: { translation: ar }, en: { translation: { ...en, ...app } } }, interpolation: { escapeValue: false } });
  return i18n;
}

async function couponEditor(answer: PromotionsMessage, language: "ar" | "en" = "en") {
  const onSave = vi.fn(async (_draft: CouponDraft) => answer);
  const onClose = vi.fn();
  render(
    <I18nextProvider i18n={await translated(language)}>
      <CouponEditor row={STORED} busy={false} onSave={onSave} onClose={onClose} />
    </I18nextProvider>,
  );
  const field = (name: string) => document.querySelector<HTMLInputElement>(`[name="${name}"]`)!;
  const save = (typed: Record<string, string>) => {
    for (const [name, value] of Object.entries(typed)) fireEvent.change(field(name), { target: { value } });
    fireEvent.click(screen.getByRole("button", { name: language === "en" ? "Save" : "حفظ" }));
  };
  return { field, save, onSave, onClose };
}

describe("a coupon edited in its dialog", () => {
  it.each(["ar", "en"] as const)("shows its amounts as money in %s, never in minor units", async (language) => {
    const { field } = await couponEditor({ kind: "saved" }, language);
    expect(["coupon-code", "offer-value", "offer-min", "coupon-max-uses"].map((name) => field(name).value)).toEqual(["EID", "12.50", "50.00", "3"]);
  });

  it.each<[string, Record<string, string>, PromotionsMessage, Partial<CouponDraft> | null, string | null, boolean]>([
    ["an amount typed as money is saved in minor units", { "offer-value": "7.5" }, { kind: "saved" }, { uid: "c1", value: 750, minPurchase: 5000, maxUses: 3 }, null, true],
    ["an amount with a third decimal is refused in the dialog", { "offer-value": "7.505" }, { kind: "saved" }, null, "Check the value, the minimum and the dates.", false],
    ["a word for the minimum is refused", { "offer-min": "fifty" }, { kind: "saved" }, null, "Check the value, the minimum and the dates.", false],
    ["uses that are no whole number are refused", { "coupon-max-uses": "-1" }, { kind: "saved" }, null, "Check the value, the minimum and the dates.", false],
    ["a huge amount is refused", { "offer-value": "9".repeat(40) }, { kind: "saved" }, null, "Check the value, the minimum and the dates.", false],
    ["a code another coupon has stays open with the reason", { "coupon-code": "RAMADAN" }, { kind: "refused", refusal: "CODE_TAKEN" }, { code: "RAMADAN" }, "Another coupon already has this code.", false],
  ])("%s", async (_, typed, answer, saved, said, closed) => {
    const { save, onSave, onClose } = await couponEditor(answer);
    save(typed);
    if (saved) await waitFor(() => expect(onSave).toHaveBeenCalledWith(expect.objectContaining(saved)));
    else expect(onSave).not.toHaveBeenCalled();
    if (said) expect((await screen.findByRole("alert")).textContent).toBe(said);
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(closed ? 1 : 0));
  });
});

describe("the discount rules", () => {
  it("name a rule's deleted product with a dash, never by its id", async () => {
    const rule = { uid: "r1", name_ar: "خصم", name_en: "Deal", applies_to: "product", target_uid: "01JGONEPRODUCT", type: "percentage", value: 1000, is_active: 1 };
    const state: PromotionsState = { status: "ready", rules: [rule], coupons: [], loyalty: null, busy: false, message: null };
    const controller = { subscribe: () => () => undefined, getState: () => state } as unknown as PromotionsController;
    const db = { all: async () => [] } as unknown as StatementDriver;
    render(
      <I18nextProvider i18n={await translated("en")}>
        <RulesTab controller={controller} db={db} tenantId="shop-1" mayManage={false} />
      </I18nextProvider>,
    );
    const row = document.querySelector("[data-list=rules] tbody tr")!;
    expect([...row.querySelectorAll("td")].map((cell) => cell.textContent)).toEqual(["Deal", "10%", "—", "Active"]);
  });
});

describe("what a tab says after a write", () => {
  it("is only news of a write made since the tab opened, not one made on another tab", async () => {
    let state: PromotionsState = { status: "ready", rules: [], coupons: [], loyalty: null, busy: false, message: { kind: "saved" } };
    const listeners = new Set<() => void>();
    const controller = {
      subscribe: (listener: () => void) => (listeners.add(listener), () => listeners.delete(listener)),
      getState: () => state,
    } as unknown as PromotionsController;
    render(
      <I18nextProvider i18n={await translated("en")}>
        <CouponsTab controller={controller} mayManage={false} />
      </I18nextProvider>,
    );
    expect(document.querySelector("[data-message]")).toBeNull();
    act(() => {
      state = { ...state, message: { kind: "deleted" } };
      listeners.forEach((listener) => listener());
    });
    expect(document.querySelector("[data-message]")?.textContent).toBe("Deleted.");
  });
});
