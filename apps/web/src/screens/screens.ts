import type { ScreenComponent } from "../app/services";
import { lazyScreen } from "../app/routes/lazy-screen";
import type { RouteName } from "../app/routes/route-table";

// The screen of each built route, loaded on first use; the others show their title.
export const SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  home: lazyScreen(() => import("./home/home-screen")),
  sales: lazyScreen(() => import("./sales/sales-screen")),
  products: lazyScreen(() => import("./products/products-screen")),
  expenses: lazyScreen(() => import("./expenses/expenses-screen")),
  invoices: lazyScreen(() => import("./invoices/invoices-screen")),
  customers: lazyScreen(() => import("./customers/customers-screen")),
  promotions: lazyScreen(() => import("./promotions/promotions-screen")),
  shifts: lazyScreen(() => import("./shifts/shifts-screen")),
  settings: lazyScreen(() => import("./settings/settings-screen")),
  purchases: lazyScreen(() => import("./purchases/purchases-screen")),
  restaurant: lazyScreen(() => import("./restaurant/restaurant-screen")),
  kitchen: lazyScreen(() => import("./kitchen/kitchen-screen")),
  roster: lazyScreen(() => import("./roster/roster-screen")),
  branches: lazyScreen(() => import("./branches/branches-screen")),
  reports: lazyScreen(() => import("./reports/reports-screen")),
  assistant: lazyScreen(() => import("./assistant/assistant-screen")),
  rules: lazyScreen(() => import("./rules/rules-screen")),
};
