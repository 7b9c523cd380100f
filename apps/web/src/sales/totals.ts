import { roundQuantity } from "../common/quantity";
import { allocate } from "./allocate";
import { discountAmount, type Discount } from "./discount";
import {
  assertSameCurrency,
  money,
  PricingError,
  multiplyMoney,
  multiplyPercent,
  netOfInclusive,
  subtractMoney,
  sumMoney,
  zero,
  type Currency,
  type Money,
} from "../common/money";

/** What the totals need of a cart line. */
export interface PricedLine {
  readonly productUid: string | null;
  readonly unitUid: string | null;
  readonly unitName: string | null;
  readonly qty: number;
  readonly unitPrice: Money;
  readonly costPrice: Money;
  readonly lineDiscount: Discount;
}

export interface TaxRule {
  /** A percentage such as 15 or 0.57; exact when it is a whole number of basis points. */
  readonly ratePercent: number;
  readonly inclusive: boolean;
}

export interface TotalsInput {
  readonly currency: Currency;
  readonly lines: readonly PricedLine[];
  readonly invoiceDiscount: Discount;
  readonly tax: TaxRule;
}

export interface LineTotals {
  readonly productUid: string | null;
  readonly unitUid: string | null;
  readonly unitName: string | null;
  readonly qty: number;
  readonly unitPrice: Money;
  readonly gross: Money;
  readonly lineDiscount: Money;
  readonly net: Money;
  readonly invoiceDiscountShare: Money;
  readonly netAfterDiscount: Money;
  readonly taxableBase: Money;
  readonly tax: Money;
  readonly total: Money;
  readonly cost: Money;
  readonly profit: Money;
}

export interface CartTotals {
  readonly subtotal: Money;
  readonly lineDiscountTotal: Money;
  readonly invoiceDiscountTotal: Money;
  readonly discountTotal: Money;
  readonly taxableBase: Money;
  readonly taxAmount: Money;
  readonly grandTotal: Money;
  readonly costTotal: Money;
  readonly profit: Money;
  readonly lineCount: number;
  readonly totalQty: number;
}

export interface TotalsResult {
  readonly lines: readonly LineTotals[];
  readonly totals: CartTotals;
}

export function assertTaxRate(ratePercent: number): void {
  if (!Number.isFinite(ratePercent) || ratePercent < 0) {
    throw new PricingError(`taxRatePercent must be finite and >= 0, got ${ratePercent}`);
  }
}

/** Taxable base and tax of the net amount N. */
export function taxOf(net: Money, tax: TaxRule): { taxableBase: Money; taxAmount: Money; grandTotal: Money } {
  assertTaxRate(tax.ratePercent);
  if (tax.ratePercent === 0) return { taxableBase: net, taxAmount: zero(net.currency), grandTotal: net };
  if (tax.inclusive) {
    const taxableBase = netOfInclusive(net, tax.ratePercent);
    return { taxableBase, taxAmount: subtractMoney(net, taxableBase), grandTotal: net };
  }
  const taxAmount = multiplyPercent(net, tax.ratePercent);
  return { taxableBase: net, taxAmount, grandTotal: money(net.amount + taxAmount.amount, net.currency) };
}

/** Line gross, line discount and net, as the promotions and the totals both see them. */
export function lineFigures(
  line: PricedLine,
  currency: Currency,
): { qty: number; gross: Money; discount: Money; net: Money } {
  const qty = roundQuantity(line.qty);
  if (qty < 0) throw new PricingError(`line ${line.productUid} qty must be >= 0, got ${qty}`);
  assertSameCurrency(line.unitPrice.currency, currency);
  const gross = multiplyMoney(line.unitPrice, qty);
  const discount = discountAmount(gross, line.lineDiscount);
  return { qty, gross, discount, net: subtractMoney(gross, discount) };
}

export function computeTotals(input: TotalsInput): TotalsResult {
  const { currency } = input;
  const figures = input.lines.map((line) => {
    assertSameCurrency(line.costPrice.currency, currency);
    const own = lineFigures(line, currency);
    return { line, ...own, cost: multiplyMoney(line.costPrice, own.qty) };
  });

  const subtotal = sumMoney(
    figures.map((f) => f.gross),
    currency,
  );
  const lineDiscountTotal = sumMoney(
    figures.map((f) => f.discount),
    currency,
  );
  const costTotal = sumMoney(
    figures.map((f) => f.cost),
    currency,
  );
  const invoiceDiscountTotal = discountAmount(subtractMoney(subtotal, lineDiscountTotal), input.invoiceDiscount);
  const netAfterDiscounts = money(subtotal.amount - lineDiscountTotal.amount - invoiceDiscountTotal.amount, currency);
  const { taxableBase, taxAmount, grandTotal } = taxOf(netAfterDiscounts, input.tax);

  const nets = figures.map((f) => f.net.amount);
  const shares = allocate(invoiceDiscountTotal.amount, nets);
  const netsAfter = nets.map((net, i) => net - shares[i]!);
  const bases = allocate(taxableBase.amount, netsAfter);
  const totals = allocate(grandTotal.amount, netsAfter);

  const lines = figures.map((f, i): LineTotals => ({
    productUid: f.line.productUid,
    unitUid: f.line.unitUid,
    unitName: f.line.unitName,
    qty: f.qty,
    unitPrice: f.line.unitPrice,
    gross: f.gross,
    lineDiscount: f.discount,
    net: f.net,
    invoiceDiscountShare: money(shares[i]!, currency),
    netAfterDiscount: money(netsAfter[i]!, currency),
    taxableBase: money(bases[i]!, currency),
    tax: money(totals[i]! - bases[i]!, currency),
    total: money(totals[i]!, currency),
    cost: f.cost,
    profit: money(bases[i]! - f.cost.amount, currency),
  }));

  return {
    lines,
    totals: {
      subtotal,
      lineDiscountTotal,
      invoiceDiscountTotal,
      discountTotal: money(lineDiscountTotal.amount + invoiceDiscountTotal.amount, currency),
      taxableBase,
      taxAmount,
      grandTotal,
      costTotal,
      profit: subtractMoney(taxableBase, costTotal),
      lineCount: lines.length,
      totalQty: roundQuantity(figures.reduce((sum, f) => sum + f.qty, 0)),
    },
  };
}
