// The figures of the stock, debt and zakat tabs: what the shop holds at cost, what it is owed and owes, and the
// zakat worksheet built on them.
import { scaledRound } from "../common/money";
import type { Balance, HeldProduct, NearBatch } from "../local-db/repository/report-holdings-reads";

export interface StockLine {
  readonly uid: string;
  readonly nameAr: string;
  readonly nameEn: string;
  readonly qty: number;
  readonly minimum: number;
  /** On hand at cost, in minor units. */
  readonly value: number;
}

export interface StockFigures {
  readonly products: readonly StockLine[];
  readonly total: number;
  readonly belowMinimum: readonly StockLine[];
  readonly expiring: readonly (NearBatch & { readonly nameAr: string; readonly nameEn: string })[];
}

export interface DebtFigures {
  readonly customers: readonly Balance[];
  readonly customersTotal: number;
  readonly suppliers: readonly Balance[];
  readonly suppliersTotal: number;
}

export interface ZakatWorksheet {
  readonly stock: number;
  readonly customerDebts: number;
  readonly supplierDebts: number;
}

export interface ZakatDue {
  /** Stock, customer debts and cash, less supplier debts; never below zero. */
  readonly base: number;
  readonly due: number;
}

/** Zakat's rate, 2.5 %, in basis points. */
const ZAKAT_BASIS_POINTS = 250;

const total = (items: readonly { amount: number }[]) => items.reduce((sum, item) => sum + item.amount, 0);

/** A quantity's cost; quantities hold three decimals, so the product is taken exactly in thousandths. */
const valueAtCost = (qty: number, costPrice: number) => scaledRound(costPrice, Math.round(qty * 1000), 1000);

export function stockFigures(held: readonly HeldProduct[], near: readonly NearBatch[]): StockFigures {
  const products = held
    .filter((p) => p.qty !== 0)
    .map((p) => ({ uid: p.uid, nameAr: p.nameAr, nameEn: p.nameEn, qty: p.qty, minimum: p.minimum, value: valueAtCost(p.qty, p.costPrice) }));
  const names = new Map(held.map((p) => [p.uid, p]));
  return {
    products,
    total: products.reduce((sum, p) => sum + p.value, 0),
    belowMinimum: held
      .filter((p) => p.minimum > 0 && p.qty < p.minimum)
      .map((p) => ({ uid: p.uid, nameAr: p.nameAr, nameEn: p.nameEn, qty: p.qty, minimum: p.minimum, value: valueAtCost(p.qty, p.costPrice) })),
    expiring: near.map((batch) => ({ ...batch, nameAr: names.get(batch.productUid)?.nameAr ?? "", nameEn: names.get(batch.productUid)?.nameEn ?? "" })),
  };
}

export function debtFigures(customers: readonly Balance[], suppliers: readonly Balance[]): DebtFigures {
  return { customers, customersTotal: total(customers), suppliers, suppliersTotal: total(suppliers) };
}

export function zakatWorksheet(stock: StockFigures, debts: DebtFigures): ZakatWorksheet {
  // Only what customers owe counts as an asset; credit they hold is not the shop's.
  const owed = debts.customers.filter((c) => c.amount > 0);
  return { stock: stock.total, customerDebts: total(owed), supplierDebts: debts.suppliersTotal };
}

/** The estimate for the cash the owner typed, in minor units. */
export function zakatDue(sheet: ZakatWorksheet, cash: number): ZakatDue {
  const base = Math.max(0, sheet.stock + sheet.customerDebts + cash - sheet.supplierDebts);
  return { base, due: scaledRound(base, ZAKAT_BASIS_POINTS, 10_000) };
}
