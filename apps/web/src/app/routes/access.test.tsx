// @vitest-environment happy-dom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { staffRights, type Right } from "../../staff/rights";
import { firstReachable } from "./access";
import { RouteScreen } from "./route-screen";
import { ROUTES, type RouteName } from "./route-table";

// What each role may not open (route/tab → the right it lacks); everything else opens.
const REPORT_TABS = ["", "overview", "profitLoss", "endOfDay", "products", "cashiers", "stock", "debt", "zakat", "taxReturn", "market", "donations", "guard"];
const each = (route: string, tabs: readonly string[], right: Right) => Object.fromEntries(tabs.map((tab) => [`${route}/${tab}`, right]));
const DENIED: Record<string, Record<string, Right>> = {
  owner: {},
  manager: { "reports/profitLoss": "viewProfit", "reports/zakat": "viewProfit", "reports/taxReturn": "viewTaxReturn" },
  cashier: {
    ...each("products", ["", "products", "categories", "labels"], "viewCatalog"),
    ...each("products", ["inventory", "stocktake", "transfers"], "viewStock"),
    ...each("purchases", ["", "suppliers", "orders", "invoices"], "viewPurchasing"),
    "expenses/": "viewExpenses",
    ...each("promotions", ["", "rules", "coupons", "loyalty"], "viewOffers"),
    ...each("reports", REPORT_TABS, "viewReports"),
    "assistant/": "viewAssistant",
    "settings/": "viewSettings",
    "rules/": "viewRules",
    ...each("roster", ["", "week", "setup"], "viewRoster"),
    "branches/": "viewBranches",
  },
  viewer: {
    "sales/": "viewSales",
    ...each("products", ["", "products", "categories", "labels"], "viewCatalog"),
    ...each("purchases", ["", "suppliers", "orders", "invoices"], "viewPurchasing"),
    "expenses/": "viewExpenses",
    ...each("promotions", ["", "rules", "coupons", "loyalty"], "viewOffers"),
    "reports/profitLoss": "viewProfit",
    "reports/zakat": "viewProfit",
    "reports/stock": "viewStockCost",
    "reports/taxReturn": "viewTaxReturn",
    "assistant/": "viewAssistant",
    "settings/": "viewSettings",
    "rules/": "viewRules",
    ...each("roster", ["", "week", "setup"], "viewRoster"),
    "branches/": "viewBranches",
  },
};

const CASES = Object.keys(DENIED).flatMap((role) =>
  ROUTES.flatMap((spec) => ["", ...spec.tabs].map((tab) => [role, spec.name, tab] as const)),
);

function show(role: string, route: RouteName, tab: string) {
  const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}) });
  render(
    <LanguageProvider controller={languages}>
      <RouteScreen route={route} tab={tab || null} rights={staffRights({ role, uid: "S1" }, { tenantId: "T1" })} screens={{}} />
    </LanguageProvider>,
  );
  return languages.i18n.t;
}

afterEach(cleanup);

describe("routes and tabs by role", () => {
  it.each(CASES)("%s on %s/%s", (role, route, tab) => {
    const t = show(role, route, tab);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe(t(`routes.${route}`));
    const missing = DENIED[role]![`${route}/${tab}`];
    if (missing) {
      expect(screen.getByRole("alert").textContent).toBe(t(`denied.${missing}`));
      expect(screen.getByRole("button", { name: t("app.backHome") })).toBeTruthy();
    } else {
      expect(screen.queryByRole("alert")).toBeNull();
      expect(screen.getByText(t("app.notBuilt"))).toBeTruthy();
    }
  });

  it("the denied text for reports names the right in the shop owner's words", () => {
    show("cashier", "reports", "");
    expect(screen.getByRole("alert").textContent).toBe("لا تملك صلاحية عرض التقارير. اطلبها من مالك المتجر.");
  });
});

describe("first reachable target", () => {
  it.each([
    ["viewer", "products", { route: "products", tab: "inventory" }],
    ["owner", "products", { route: "products", tab: "products" }],
    ["manager", "reports", { route: "reports", tab: "overview" }],
    ["cashier", "reports", null],
    ["cashier", "sales", { route: "sales", tab: null }],
  ] as const)("%s opening %s reaches %j", (role, route, target) => {
    expect(firstReachable(route, staffRights({ role, uid: "S1" }, { tenantId: "T1" }))).toEqual(target);
  });
});
