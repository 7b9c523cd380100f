// The products tab's figures: quantity, revenue without tax and profit per product, best and slowest sellers.
import type { ProductSales } from "../local-db/repository/report-people-reads";
import type { Currency } from "../common/money";
import type { TaxRule } from "../sales/totals";
import { invoiceTax } from "../shifts/shift-report-figures";

export interface ProductFigure {
  readonly productUid: string;
  readonly name: string;
  readonly qty: number;
  readonly revenue: number;
  /** null when the staff member may not see profit. */
  readonly profit: number | null;
}

export interface ProductFigures {
  readonly products: readonly ProductFigure[];
  readonly best: readonly ProductFigure[];
  readonly slowest: readonly ProductFigure[];
}

const RANKED = 5;

export function productFigures(rows: readonly ProductSales[], tax: TaxRule, currency: Currency, showProfit: boolean): ProductFigures {
  const merged = new Map<string, { productUid: string; name: string; qty: number; revenue: number; profit: number }>();
  for (const row of rows) {
    // Tax inside a total was counted in its stored profit too.
    const inside = row.taxInside ? invoiceTax(row.total, 0, tax, currency) : 0;
    const key = row.productUid || `name:${row.name}`;
    const held = merged.get(key) ?? { productUid: row.productUid, name: row.name, qty: 0, revenue: 0, profit: 0 };
    held.qty = Math.round((held.qty + row.qty) * 1000) / 1000;
    held.revenue += row.total - inside;
    held.profit += row.profit - inside;
    merged.set(key, held);
  }
  const products = [...merged.values()]
    .map((p) => ({ ...p, profit: showProfit ? p.profit : null }))
    .sort((a, b) => b.qty - a.qty || b.revenue - a.revenue || (a.productUid < b.productUid ? -1 : 1));
  return { products, best: products.slice(0, RANKED), slowest: products.slice(-RANKED).reverse() };
}
