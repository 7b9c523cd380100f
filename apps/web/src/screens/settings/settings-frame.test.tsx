// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { RouteScreen } from "../../app/routes/route-screen";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { staffRights } from "../../staff/rights";
import { settingsSections, type SectionName } from "./sections";
import { SettingsFrame } from "./settings-frame";

afterEach(cleanup);

const ALL_SA = ["store", "language", "receipt", "zatca", "staff", "staff-auth", "scale", "devices", "cashier-screen", "activity", "payroll", "account", "about"];

function show(node: React.ReactNode) {
  const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
  return render(<LanguageProvider controller={languages}>{node}</LanguageProvider>);
}

describe("the settings sections by role", () => {
  it.each([
    ["owner", "SA", ALL_SA, []],
    ["admin", "SA", ALL_SA, []],
    ["manager", "SA", ALL_SA, ["store", "receipt", "zatca", "staff", "staff-auth", "scale"]],
    ["manager", "EG", ALL_SA.map((s) => (s === "zatca" ? "eta" : s)), ["store", "receipt", "eta", "staff", "staff-auth", "scale"]],
    ["cashier", "SA", [], []],
    ["viewer", "SA", [], []],
    ["accountant", "SA", [], []],
  ])("%s in %s", (role, country, listed, denied) => {
    const sections = settingsSections(role, country, "T1");
    expect(sections.map((s) => s.name)).toEqual(listed);
    expect(sections.filter((s) => !s.permitted).map((s) => s.name)).toEqual(denied);
  });

  it("a manager opens payroll and sees store as not permitted, in Arabic", () => {
    const drawn: SectionName[] = [];
    show(<SettingsFrame sections={settingsSections("manager", "SA", "T1")} render={(name) => (drawn.push(name), <p>{`drawn ${name}`}</p>)} />);
    const list = screen.getByRole("navigation", { name: "أقسام الإعدادات" });
    // The first section is store, which a manager may not use: nothing of it is drawn.
    expect(screen.getByRole("alert").textContent).toBe("دورك لا يسمح باستخدام هذا القسم. اطلب ذلك من مالك المتجر.");
    expect(within(list).getByRole("button", { name: "المتجر — غير مسموح" })).toBeTruthy();
    fireEvent.click(within(list).getByRole("button", { name: "الرواتب" }));
    expect(screen.getByText("drawn payroll")).toBeTruthy();
    expect(drawn).not.toContain("store");
  });

  it.each<[string, number, number]>([
    ["opened beside the list, in view", 120, 0],
    ["opened below the fold, under the list", 2000, 1],
  ])("brings a chosen section into view when %s, focus on its heading; the first one is left alone", (_, top, scrolls) => {
    const scrolled: Element[] = [];
    const { scrollIntoView, getBoundingClientRect } = Element.prototype;
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this);
    };
    Element.prototype.getBoundingClientRect = () => ({ top }) as DOMRect;
    try {
      show(<SettingsFrame sections={settingsSections("owner", "SA", "T1")} render={(name) => <section><h2>{`heading ${name}`}</h2></section>} />);
      expect(document.activeElement).toBe(document.body);
      fireEvent.click(screen.getByRole("button", { name: "سجل التغييرات" }));
      expect(document.activeElement?.textContent).toBe("heading activity");
      expect(scrolled).toHaveLength(scrolls);
      for (const element of scrolled) expect(element.contains(document.activeElement)).toBe(true);
    } finally {
      Object.assign(Element.prototype, { scrollIntoView, getBoundingClientRect });
    }
  });

  it.each(["cashier", "viewer"])("a %s gets the route's access-denied text", (role) => {
    show(<RouteScreen route="settings" tab={null} rights={staffRights({ role, uid: "S1" }, { tenantId: "T1" })} screens={{}} />);
    expect(screen.getByRole("alert").textContent).toBe("لا تملك صلاحية عرض الإعدادات. اطلبها من مالك المتجر.");
  });
});

describe("the settings, roster and branches texts", () => {
  const keys = (bundle: object, prefix = ""): string[] =>
    Object.entries(bundle).flatMap(([key, value]) => (typeof value === "object" && value !== null ? keys(value, `${prefix}${key}.`) : [`${prefix}${key}`]));
  it.each(["settings", "roster-branches"])("%s has every English key in Arabic too", async (file) => {
    const ar = (await import(`../../i18n/bundles/ar/${file}.json`)).default;
    const en = (await import(`../../i18n/bundles/en/${file}.json`)).default;
    expect(keys(ar).sort()).toEqual(keys(en).sort());
  });
});
