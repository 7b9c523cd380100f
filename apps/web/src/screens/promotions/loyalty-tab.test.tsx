// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from "@testing-library/react";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import ar from "../../i18n/bundles/ar/promotions.json";
import en from "../../i18n/bundles/en/promotions.json";
import type { PromotionsController, PromotionsState } from "../../promotions/promotions-controller";
import type { LoyaltySettings } from "../../sales/loyalty";
import { LoyaltyTab } from "./loyalty-tab";

afterEach(cleanup);

const SETTINGS: LoyaltySettings = { enabled: true, minorUnitsPerPoint: 100, pointValue: 5, minRedeemPoints: 20 };

async function shown(language: "ar" | "en") {
  const i18n = i18next.createInstance();
  await i18n.use(initReactI18next).init({ lng: language, resources: { ar: { translation: ar }, en: { translation: en } }, interpolation: { escapeValue: false } });
  const state: PromotionsState = { status: "ready", rules: [], coupons: [], loyalty: SETTINGS, busy: false, message: null };
  const saveLoyalty = vi.fn(async () => undefined);
  const controller = { subscribe: () => () => undefined, getState: () => state, saveLoyalty } as unknown as PromotionsController;
  const { container } = render(<I18nextProvider i18n={i18n}><LoyaltyTab controller={controller} mayManage /></I18nextProvider>);
  const field = (name: string) => container.querySelector<HTMLInputElement>(`input[name="loyalty-${name}"]`)!;
  const save = (typed: Record<string, string>) => {
    for (const [name, value] of Object.entries(typed)) fireEvent.change(field(name), { target: { value } });
    fireEvent.submit(container.querySelector("form")!);
    return (saveLoyalty.mock.calls.at(-1) as unknown as [LoyaltySettings])[0];
  };
  return { field, save, text: container.textContent ?? "" };
}

describe("the loyalty settings", () => {
  it.each(["ar", "en"] as const)("ask amounts as money in %s, never in minor units", async (language) => {
    const { field, text } = await shown(language);
    expect([field("minorUnitsPerPoint").value, field("pointValue").value, field("minRedeemPoints").value]).toEqual(["1.00", "0.05", "20"]);
    expect(text).not.toMatch(/halala|piastre|هللة|قرش/);
  });

  it.each<[string, Record<string, string>, Partial<LoyaltySettings>]>([
    ["amounts typed as money", { minorUnitsPerPoint: "2.5", pointValue: "0.10" }, { minorUnitsPerPoint: 250, pointValue: 10, minRedeemPoints: 20 }],
    ["an amount with a comma", { minorUnitsPerPoint: "3,75" }, { minorUnitsPerPoint: 375 }],
    ["an amount with too many decimals", { pointValue: "0.005" }, { pointValue: Number.NaN }],
    ["a word for an amount", { minorUnitsPerPoint: "ten" }, { minorUnitsPerPoint: Number.NaN }],
    ["an amount beyond what money holds", { minorUnitsPerPoint: "9".repeat(40) }, { minorUnitsPerPoint: Number.NaN }],
  ])("%s", async (_, typed, saved) => {
    const { save } = await shown("en");
    expect(save(typed)).toMatchObject(saved);
  });
});
