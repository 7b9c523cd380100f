// Loads a report tab's figures for a period at one branch or all, minding the rights its figures need.
import { ApiNetworkError } from "../cloud/errors";
import type { z } from "zod";
import type { benchmarksSchema } from "../cloud/contract/benchmarks";
import { addDays, localDate } from "../common/local-date";
import { guardCounts, recordGuardView, type GuardCount } from "../local-db/repository/guard-report";
import {
  batchesExpiringBy,
  charityVouchers,
  customerDebts,
  heldProducts,
  periodShifts,
  supplierDebts,
} from "../local-db/repository/report-holdings-reads";
import { productSales, staffSales, type StaffSales } from "../local-db/repository/report-people-reads";
import { periodExpenses, periodExpensesByDay, periodSales, type ReportScope } from "../local-db/repository/report-reads";
import type { StatementDriver } from "../local-db/statement-driver";
import type { Currency } from "../common/money";
import type { TaxRule } from "../sales/totals";
import type { Right, StaffRights } from "../staff/rights";
import { dailyFigures, type DayFigure } from "./daily-figures";
import { donationFigures, endOfDayFigures, type DonationFigures, type EndOfDayFigures } from "./day-figures";
import { debtFigures, stockFigures, zakatWorksheet, type DebtFigures, type StockFigures, type ZakatWorksheet } from "./holdings-figures";
import { productFigures, type ProductFigures } from "./people-figures";
import { periodOf, periodOfDays, type ReportPeriod } from "./period";
import {
  overviewFigures,
  profitLossFigures,
  taxReturnFigures,
  type OverviewFigures,
  type ProfitLossFigures,
  type TaxReturnFigures,
} from "./sales-figures";

export type Benchmarks = z.infer<typeof benchmarksSchema>;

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
  | { readonly kind: "overview"; readonly figures: OverviewFigures; readonly days: readonly DayFigure[] | null }
  | { readonly kind: "profitLoss"; readonly figures: ProfitLossFigures; readonly days: readonly DayFigure[] | null }
  | { readonly kind: "taxReturn"; readonly figures: TaxReturnFigures }
  | { readonly kind: "products"; readonly figures: ProductFigures }
  | { readonly kind: "cashiers"; readonly figures: readonly StaffSales[] }
  | { readonly kind: "guard"; readonly week: string; readonly figures: readonly GuardCount[] }
  | { readonly kind: "endOfDay"; readonly figures: EndOfDayFigures }
  | { readonly kind: "stock"; readonly figures: StockFigures }
  | { readonly kind: "debt"; readonly figures: DebtFigures }
  | { readonly kind: "zakat"; readonly figures: ZakatWorksheet }
  | { readonly kind: "donations"; readonly figures: DonationFigures }
  | { readonly kind: "market"; readonly figures: Benchmarks | null }
  | { readonly kind: "denied"; readonly missing: Right };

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
  /** GET "/api/benchmarks" through the client; absent where there is no cloud to ask. */
  readonly benchmarks?: () => Promise<Benchmarks>;
  readonly online?: () => boolean;
}

/** Batches expiring within this many days show on the stock tab. */
const EXPIRY_DAYS = 30;

export function createReportsController(context: ReportsContext) {
  const { db, tenantId, tax, currency, rights, viewer } = context;

  async function stock(branchUid: string | null): Promise<StockFigures> {
    const held = await heldProducts(db, tenantId, branchUid);
    const now = viewer.now();
    const lastDay = addDays(localDate(now), EXPIRY_DAYS)!;
    return stockFigures(held, await batchesExpiringBy(db, tenantId, branchUid, held.map((p) => p.uid), lastDay));
  }

  const debts = async () => debtFigures(...(await Promise.all([customerDebts(db, tenantId), supplierDebts(db, tenantId)])));

  // null is the line that the tab needs the internet.
  async function market(): Promise<Benchmarks | null> {
    if (!context.benchmarks || context.online?.() === false) return null;
    try {
      return await context.benchmarks();
    } catch (error) {
      if (error instanceof ApiNetworkError) return null;
      throw error;
    }
  }

  return {
    async load(tab: ReportTab, period: ReportPeriod, branchUid: string | null): Promise<TabFigures> {
      if (!rights.viewReports) return { kind: "denied", missing: "viewReports" };
      const needed = TAB_RIGHTS[tab];
      if (needed && !rights[needed]) return { kind: "denied", missing: needed };
      const scope: ReportScope = { tenantId, branchUid, ...period };
      switch (tab) {
        case "overview": {
          const sales = await periodSales(db, scope);
          const days = dailyFigures(period, sales, (_, day) => overviewFigures(day).netSales);
          return { kind: "overview", figures: overviewFigures(sales), days };
        }
        case "taxReturn":
          return { kind: "taxReturn", figures: taxReturnFigures(await periodSales(db, scope), tax) };
        case "profitLoss": {
          const [sales, expenses, spent] = await Promise.all([periodSales(db, scope), periodExpenses(db, scope), periodExpensesByDay(db, scope)]);
          const spentOn = new Map(spent.map((e) => [e.day, [{ category: "", amount: e.amount }]]));
          const days = dailyFigures(period, sales, (day, sold) => profitLossFigures(sold, spentOn.get(day) ?? [], tax).netProfit);
          return { kind: "profitLoss", figures: profitLossFigures(sales, expenses, tax), days };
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
        case "endOfDay": {
          // The period's last day: today unless another is chosen.
          const day: ReportScope = { ...scope, ...periodOfDays(period.toDay, period.toDay)! };
          const [sales, expenses, shifts] = await Promise.all([periodSales(db, day), periodExpenses(db, day), periodShifts(db, day)]);
          return { kind: "endOfDay", figures: endOfDayFigures(period.toDay, sales, expenses, shifts) };
        }
        case "stock":
          return { kind: "stock", figures: await stock(branchUid) };
        case "debt":
          return { kind: "debt", figures: await debts() };
        case "zakat": {
          // Zakat is owed by the whole business, whichever branch the other tabs show.
          const [held, owed] = await Promise.all([stock(null), debts()]);
          return { kind: "zakat", figures: zakatWorksheet(held, owed) };
        }
        case "donations":
          return { kind: "donations", figures: donationFigures(await charityVouchers(db, scope)) };
        case "market":
          return { kind: "market", figures: await market() };
      }
    },
  };
}

export type ReportsController = ReturnType<typeof createReportsController>;
