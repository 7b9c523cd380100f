// Home's figures of the shop's day, counted as the reports count them: voided sales nowhere, returns
// taken off on the day they were made, profit without tax.
import { periodSales } from "../../local-db/repository/report-reads";
import type { StatementDriver } from "../../local-db/statement-driver";
import { periodOf } from "../../reports/period";
import { overviewFigures, profitLossFigures } from "../../reports/sales-figures";
import type { ShopTax } from "../../sales/tax-history";

export interface TodaySummary {
  salesMinor: number;
  invoiceCount: number;
  profitMinor: number;
}

export async function todaySummary(driver: StatementDriver, tenantId: string, shop: ShopTax, now = new Date()): Promise<TodaySummary> {
  const sales = await periodSales(driver, { tenantId, branchUid: null, ...periodOf("today", now) });
  const overview = overviewFigures(sales);
  return { salesMinor: overview.netSales, invoiceCount: overview.invoiceCount, profitMinor: profitLossFigures(sales, [], shop).grossProfit };
}
