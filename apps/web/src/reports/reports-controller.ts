// Loads a report tab's figures for a period at one branch or all, minding the rights its figures need.
import { guardCounts, recordGuardView, type GuardCount } from "../local-db/repository/guard-report";
import { productSales, staffSales, type StaffSales } from "../local-db/repository/report-people-reads";
import { periodExpenses, periodSales, type ReportScope } from "../local-db/repository/report-reads";
import type { StatementDriver } from "../local-db/statement-driver";
import type { Currency } from "../common/money";
import type { TaxRule } from "../sales/totals";
import type { Right, StaffRights } from "../staff/rights";
import { productFigures, type ProductFigures } from "./people-figures";
import { periodOf, type ReportPeriod } from "./period";
import {
  overviewFigures,
  profitLossFigures,
  taxReturnFigures,
  type OverviewFigures,
  type ProfitLossFigures,
  type TaxReturnFigures,
} from "./sales-figures";

export type ReportTab =
  | "overview"
  | "profitLoss"
  | "endOfDay"
  | "products"
  | "cashiers"
  | "stock"
  | "debt"
  | "zakat"
  | "taxReturn"
  | "market"
  | "donations"
  | "guard";

export type TabFigures =
  | { readonly kind: "overview"; readonly figures: OverviewFigures }
  | { readonly kind: "profitLoss"; readonly figures: ProfitLossFigures }
  | { readonly kind: "taxReturn"; readonly figures: TaxReturnFigures }
  | { readonly kind: "products"; readonly figures: ProductFigures }
  | { readonly kind: "cashiers"; readonly figures: readonly StaffSales[] }
  | { readonly kind: "guard"; readonly week: string; readonly figures: readonly GuardCount[] }
  | { readonly kind: "denied"; readonly missing: Right }
  | { readonly kind: "notBuilt" };

// Besides viewReports, which opens the screen at all.
const TAB_RIGHTS: Partial<Record<ReportTab, Right>> = {
  profitLoss: "viewProfit",
  zakat: "viewProfit",
  stock: "viewStockCost",
  taxReturn: "viewTaxReturn",
};

export interface ReportsContext {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly tax: TaxRule;
  readonly currency: Currency;
  readonly rights: StaffRights;
  /** Who is reading: opening the guard tab is recorded for them. */
  readonly viewer: { readonly staffUid: string | null; readonly deviceId: string; readonly now: () => Date; readonly newUid: () => string };
}

export function createReportsController(context: ReportsContext) {
  const { db, tenantId, tax, currency, rights, viewer } = context;
  return {
    async load(tab: ReportTab, period: ReportPeriod, branchUid: string | null): Promise<TabFigures> {
      if (!rights.viewReports) return { kind: "denied", missing: "viewReports" };
      const needed = TAB_RIGHTS[tab];
      if (needed && !rights[needed]) return { kind: "denied", missing: needed };
      const scope: ReportScope = { tenantId, branchUid, ...period };
      switch (tab) {
        case "overview":
          return { kind: "overview", figures: overviewFigures(await periodSales(db, scope)) };
        case "taxReturn":
          return { kind: "taxReturn", figures: taxReturnFigures(await periodSales(db, scope), tax) };
        case "profitLoss": {
          const [sales, expenses] = await Promise.all([periodSales(db, scope), periodExpenses(db, scope)]);
          return { kind: "profitLoss", figures: profitLossFigures(sales, expenses, tax) };
        }
        case "products":
          return { kind: "products", figures: productFigures(await productSales(db, scope), tax, currency, rights.viewProfit) };
        case "cashiers":
          return { kind: "cashiers", figures: await staffSales(db, scope) };
        case "guard": {
          // Always this week, whatever period the other tabs show.
          const now = viewer.now();
          const week = periodOf("week", now);
          const figures = await guardCounts(db, { ...scope, ...week });
          if (viewer.staffUid !== null) {
            const at = now.toISOString();
            const row = { uid: viewer.newUid(), tenant_id: tenantId, device_uid: viewer.deviceId, staff_uid: viewer.staffUid, report_week: week.fromDay, viewed_at: at, created_at: at };
            await recordGuardView(db, row, viewer.newUid);
          }
          return { kind: "guard", week: week.fromDay, figures };
        }
        default:
          return { kind: "notBuilt" };
      }
    },
  };
}

export type ReportsController = ReturnType<typeof createReportsController>;
