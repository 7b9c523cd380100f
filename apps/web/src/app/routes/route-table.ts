import type { Right } from "../../staff/rights";

export type RouteName =
  | "home"
  | "sales"
  | "products"
  | "purchases"
  | "expenses"
  | "invoices"
  | "customers"
  | "promotions"
  | "restaurant"
  | "kitchen"
  | "shifts"
  | "reports"
  | "assistant"
  | "settings"
  | "rules"
  | "roster"
  | "branches";

export type Area = "selling" | "store" | "admin";

export interface RouteSpec {
  name: RouteName;
  path: string;
  tabs: readonly string[];
  area: Area | null;
  right: Right | null;
  // Rights a tab needs besides the route's own.
  tabRights: Readonly<Record<string, readonly Right[]>>;
}

const route = (
  name: RouteName,
  path: string,
  area: Area | null,
  right: Right | null,
  tabs: readonly string[] = [],
  tabRights: Record<string, readonly Right[]> = {},
): RouteSpec => ({ name, path, tabs, area, right, tabRights });

// The routes in their order; the first tab of a route is its default.
export const ROUTES: readonly RouteSpec[] = [
  route("home", "/", null, null),
  route("sales", "/sales", "selling", "viewSales"),
  route("products", "/products", "store", null, ["products", "categories", "inventory", "stocktake", "labels", "transfers"], {
    products: ["viewCatalog"],
    categories: ["viewCatalog"],
    labels: ["viewCatalog"],
    inventory: ["viewStock"],
    stocktake: ["viewStock"],
    transfers: ["viewStock"],
  }),
  route("purchases", "/purchases", "store", "viewPurchasing", ["suppliers", "orders", "invoices"]),
  route("expenses", "/expenses", "store", "viewExpenses"),
  route("invoices", "/invoices", "selling", null),
  route("customers", "/customers", "selling", "viewCustomers"),
  route("promotions", "/promotions", "store", "viewOffers", ["rules", "coupons", "loyalty"], { coupons: ["viewCoupons"] }),
  route("restaurant", "/restaurant", "selling", null, ["floor", "orders", "kitchen"]),
  route("kitchen", "/kitchen", "selling", null),
  route("shifts", "/shifts", "selling", null),
  route(
    "reports",
    "/reports",
    "admin",
    "viewReports",
    ["overview", "profitLoss", "endOfDay", "products", "cashiers", "stock", "debt", "zakat", "taxReturn", "market", "donations", "guard"],
    { profitLoss: ["viewProfit"], zakat: ["viewProfit"], stock: ["viewStockCost"], taxReturn: ["viewTaxReturn"] },
  ),
  route("assistant", "/assistant", "admin", "viewAssistant"),
  route("settings", "/settings", "admin", "viewSettings"),
  route("rules", "/rules", "admin", "viewRules"),
  route("roster", "/roster", "selling", "viewRoster", ["week", "setup"]),
  route("branches", "/branches", "admin", "viewBranches"),
];

export const AREAS: readonly { area: Area; defaultRoute: RouteName }[] = [
  { area: "selling", defaultRoute: "sales" },
  { area: "store", defaultRoute: "products" },
  { area: "admin", defaultRoute: "settings" },
];

const BY_NAME = new Map(ROUTES.map((spec) => [spec.name, spec]));

export const routeSpec = (name: RouteName): RouteSpec => BY_NAME.get(name)!;

// Drawn full screen, without header, navigation or skip link.
export const FULL_SCREEN: ReadonlySet<RouteName> = new Set(["kitchen"]);
