// @vitest-environment happy-dom
import { cleanup, render, screen } from "@testing-library/react";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterEach, describe, expect, it } from "vitest";
import { mergeBundles } from "../../i18n/bundles";
import arApp from "../../i18n/bundles/ar/app.json";
import arBranches from "../../i18n/bundles/ar/roster-branches.json";
import arSettings from "../../i18n/bundles/ar/settings.json";
import arSync from "../../i18n/bundles/ar/sync.json";
import enApp from "../../i18n/bundles/en/app.json";
import enBranches from "../../i18n/bundles/en/roster-branches.json";
import enSettings from "../../i18n/bundles/en/settings.json";
import enSync from "../../i18n/bundles/en/sync.json";
import { formatDateTime } from "../../i18n/moment-format";
import type { ActivityModel } from "./activity-controller";
import { ActivitySection } from "./activity-section";

afterEach(cleanup);

const THIS_TILL = "01JTHISTILL0000000000AAAAAA";
const NAMED = "01JNAMEDTILL000000000BBBBBB";
const UNNAMED = "01JUNNAMEDTILL0000000C4D5E6";
const AT = "2026-12-15T22:55:18.000Z";

const model = (offline = false): ActivityModel => ({
  load: async () => ({
    total: 2,
    lines: [
      { table: "products", uid: "p1", label: "Tea", action: "changed", at: AT, byUid: "01JSTAFFKNOWN0000000000001", by: "Huda" },
      { table: "coupons", uid: "c1", label: "EID10", action: "deleted", at: AT, byUid: "01JSTAFFGONE00000000000002", by: null },
    ],
    cloud: offline ? null : [
      { uid: "e1", table: "products", action: "update", deviceUid: THIS_TILL, at: AT },
      { uid: "e2", table: "coupons", action: "delete", deviceUid: NAMED, at: AT },
      { uid: "e3", table: "sqlite_master", action: "insert", deviceUid: UNNAMED, at: AT },
      { uid: "e4", table: "stock_movements", action: "insert", deviceUid: UNNAMED, at: AT },
    ],
    devices: { thisDevice: THIS_TILL, names: new Map([[NAMED, "Counter 2"]]) },
  }),
  restore: async () => ({ ok: true }),
});

async function shown(language: "ar" | "en", offline = false) {
  const i18n = i18next.createInstance();
  await i18n.use(initReactI18next).init({
    lng: language,
    resources: { ar: { translation: mergeBundles([arApp, arSettings, arBranches, arSync]) }, en: { translation: mergeBundles([enApp, enSettings, enBranches, enSync]) } },
    interpolation: { escapeValue: false },
  });
  render(<I18nextProvider i18n={i18n}><ActivitySection model={model(offline)} /></I18nextProvider>);
  await screen.findAllByRole("row");
  return { i18n, text: document.body.textContent ?? "" };
}

describe("the activity log", () => {
  it.each(["ar", "en"] as const)("names devices and tables in %s and shows the till's local time", async (language) => {
    const { i18n, text } = await shown(language);
    for (const uid of [THIS_TILL, NAMED, UNNAMED]) expect(text).not.toContain(uid);
    expect(text).not.toContain(AT);
    expect(text).not.toContain("sqlite_master");
    expect(text).toContain(i18n.t("branches.thisTill"));
    expect(text).toContain("Counter 2");
    expect(text).toContain(i18n.t("sync.tables.stock_movements"));
    expect(text).toContain(i18n.t("branches.otherDevice", { end: "C4D5E6" }));
    expect(text).toContain(formatDateTime(AT, language));
  });

  it("from the till's own rows names who did it, never by identifier", async () => {
    const { i18n, text } = await shown("en", true);
    expect(text).toContain("Huda");
    expect(text).toContain(i18n.t("app.staffNotHere"));
    expect(text).not.toContain("01JSTAFF");
    expect(text).toContain(formatDateTime(AT, "en"));
  });
});
