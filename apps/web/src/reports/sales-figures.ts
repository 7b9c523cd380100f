// The figures of the overview, tax return and profit and loss tabs, from a period's sales, returns and expenses.
import type { ReportPeriodSales, ReportReturn } from "../local-db/repository/report-reads";
import { money, ratioOfMoney } from "../common/money";
import { paymentsPerMethod } from "../sales/posting/report-figures";
import { taxRuleAt, type ShopTax } from "../sales/tax-history";
import type { TaxRule } from "../sales/totals";
import { invoiceTax } from "../shifts/shift-report-figures";

/** Minor units of the shop's currency throughout. */
export interface OverviewFigures {
  readonly sales: number;
  readonly invoiceCount: number;
  readonly averageSale: number;
  readonly returns: number;
  readonly netSales: number;
  /** The cash line is what stayed in the drawer, the change given taken off. */
  readonly payments: readonly { method: string; amount: number }[];
}

export interface TaxReturnFigures {
  readonly ratePercent: number;
  readonly salesBase: number;
  readonly salesVat: number;
  readonly returnsBase: number;
  readonly returnsVat: number;
  readonly outputVat: number;
}

export interface ProfitLossFigures {
  /** Sales less returns, without their tax. */
  readonly revenue: number;
  readonly cost: number;
  readonly grossProfit: number;
  readonly expenses: readonly { category: string; amount: number }[];
  readonly expensesTotal: number;
  readonly netProfit: number;
}

const sum = <T>(items: readonly T[], of: (item: T) => number) => items.reduce((total, item) => total + of(item), 0);

export function overviewFigures({ invoices, payments, returns }: ReportPeriodSales): OverviewFigures {
  const sales = sum(invoices, (i) => i.total);
  const returned = sum(returns, (r) => r.total);
  return {
    sales,
    invoiceCount: invoices.length,
    averageSale: invoices.length === 0 ? 0 : Math.round(sales / invoices.length),
    returns: returned,
    netSales: sales - returned,
    payments: paymentsPerMethod(invoices, payments),
  };
}

/**
 * The tax inside a refund: the returned invoice's share of its header tax, or, when it had none, the tax
 * inside the refunded amount at the shop's rate when the invoice was sold.
 */
function returnTax(entry: ReportReturn, taxAt: (soldAt: string) => TaxRule): number {
  if (entry.invoiceTax !== 0 && entry.invoiceTotal > 0) {
    return ratioOfMoney(money(entry.total, entry.currency), entry.invoiceTax, entry.invoiceTotal).amount;
  }
  return invoiceTax(entry.total, 0, taxAt(entry.invoiceSoldAt), entry.currency);
}

/** Each sale's tax under the rule it was sold with; the rate shown is today's. */
export function taxReturnFigures({ invoices, returns }: ReportPeriodSales, shop: ShopTax): TaxReturnFigures {
  const taxAt = taxRuleAt(shop);
  const salesVat = sum(invoices, (i) => invoiceTax(i.total, i.taxAmount, taxAt(i.soldAt), i.currency));
  const returnsVat = sum(returns, (r) => returnTax(r, taxAt));
  return {
    ratePercent: shop.tax.ratePercent,
    salesBase: sum(invoices, (i) => i.total) - salesVat,
    salesVat,
    returnsBase: sum(returns, (r) => r.total) - returnsVat,
    returnsVat,
    outputVat: salesVat - returnsVat,
  };
}

export function profitLossFigures(
  period: ReportPeriodSales,
  expenses: readonly { category: string; amount: number }[],
  shop: ShopTax,
): ProfitLossFigures {
  const vat = taxReturnFigures(period, shop);
  const revenue = vat.salesBase - vat.returnsBase;
  // An invoice's stored profit is its total less header tax and cost, whatever tax its prices held.
  const cost = sum(period.invoices, (i) => i.total - i.taxAmount - i.profit) - sum(period.returns, (r) => r.cost);
  const expensesTotal = sum(expenses, (e) => e.amount);
  return {
    revenue,
    cost,
    grossProfit: revenue - cost,
    expenses,
    expensesTotal,
    netProfit: revenue - cost - expensesTotal,
  };
}
