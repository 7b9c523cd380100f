// What is filed for a recorded sale or return: the request built from its rows, with the VAT split the
// authority recomputes. A sale whose figures cannot balance is unfilable rather than sent to be rejected.
import { zatcaInvoiceRequestSchema, type ZatcaInvoiceRequest } from "../cloud/contract/zatca-request";
import type { StatementDriver } from "../local-db/statement-driver";
import { allocate } from "../sales/allocate";
import { netOfInclusive, type Currency } from "../common/money";
import { taxOf } from "./amounts";
import { unitCodeOf } from "./unit-codes";
import { taxInForce, type EndedTaxRule } from "../sales/tax-history";
import type { ShopSettings } from "../sales/shop-settings";

export class UnfilableSaleError extends Error {
  constructor(
    readonly invoiceUid: string,
    message: string,
  ) {
    super(message);
    this.name = "UnfilableSaleError";
  }
}

/** A sale is issued once completed, and a later return does not unissue it; only a voided sale never was. */
export const ISSUED_STATUSES = ["completed", "partially_returned", "fully_returned"] as const;
export const ISSUED_SQL = `(${ISSUED_STATUSES.map((s) => `'${s}'`).join(", ")})`;

export interface TaxSettings {
  readonly taxRatePercent: number;
  readonly taxInclusive: boolean;
  /** The shop's earlier rules: a sale filed or stamped after the rule changed keeps the rule it was made under. */
  readonly earlier?: readonly EndedTaxRule[];
}

/** The shop's e-invoicing tax from its selling settings. */
export const taxSettingsOf = (settings: ShopSettings): TaxSettings => ({
  taxRatePercent: settings.tax.ratePercent,
  taxInclusive: settings.tax.inclusive,
  earlier: settings.taxHistory,
});

/** The tax settings as they were at a sale's moment (ISO-8601). */
export function taxSettingsAt(tax: TaxSettings, at: string): TaxSettings {
  const rule = taxInForce(tax.earlier ?? [], { ratePercent: tax.taxRatePercent, inclusive: tax.taxInclusive }, at);
  return { taxRatePercent: rule.ratePercent, taxInclusive: rule.inclusive };
}

export type Buyer = ZatcaInvoiceRequest["buyer"];

interface Split {
  readonly net: number;
  readonly vat: number;
}

const percentText = (rate: number) => rate.toFixed(2);

/** An inclusive amount's net and VAT at the shop rate. */
export function splitInclusive(amount: number, rate: number, currency: Currency): Split {
  const net = netOfInclusive({ amount, currency }, rate).amount;
  return { net, vat: amount - net };
}

export function quantityText(qty: number): string {
  if (!Number.isFinite(qty) || qty === 0) return "1";
  return String(Math.round(Math.abs(qty) * 1e6) / 1e6);
}

export function lineName(productName: string, modifiers: string | null): string {
  const extra = modifiers?.trim();
  if (!extra || productName.endsWith(`(${extra})`)) return productName;
  return `${productName} (${extra})`;
}

export interface ItemFacts {
  readonly name: string;
  readonly quantity: string;
  readonly unitCode: string;
  readonly split: Split;
}

/** The request's lines and figures; the schema's checks then decide whether it can be filed. */
export function requestLines(items: readonly ItemFacts[], allowance: Split | null, currency: Currency, rate: number) {
  const m = (amount: number) => ({ amount, currency });
  const percent = percentText(rate);
  const lines = items.map((item) => ({
    name: item.name,
    quantity: item.quantity,
    unitCode: item.unitCode,
    netAmount: m(item.split.net),
    taxAmount: m(item.split.vat),
    unitPrice: m(Math.round(item.split.net / Number(item.quantity))),
    taxCategory: "S" as const,
    taxPercent: percent,
  }));
  const nets = items.reduce((s, i) => s + i.split.net, 0);
  const vats = items.reduce((s, i) => s + i.split.vat, 0);
  return {
    lines,
    allowance: allowance ? { reason: "خصم على الفاتورة | Invoice discount", amount: m(allowance.net), taxAmount: m(allowance.vat), taxCategory: "S" as const, taxPercent: percent } : undefined,
    netTotal: m(nets),
    taxTotal: m(vats),
    grossTotal: m(nets + vats - (allowance?.net ?? 0) - (allowance?.vat ?? 0)),
  };
}

const text = (value: unknown): string | null => (typeof value === "string" ? value : null);
const whole = (value: unknown): number | null => (Number.isSafeInteger(value) ? (value as number) : null);

export async function saleRequestFor(
  db: StatementDriver,
  scope: { tenantId: string; egsUnitUid: string; tax: TaxSettings },
  invoiceUid: string,
  buyer?: Buyer,
): Promise<ZatcaInvoiceRequest> {
  const unfilable = (message: string) => new UnfilableSaleError(invoiceUid, message);
  const invoice = await db.get(`SELECT * FROM "invoices" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`, [scope.tenantId, invoiceUid]);
  if (!invoice) throw unfilable(`invoice ${invoiceUid} is not in this replica`);
  if (!(ISSUED_STATUSES as readonly unknown[]).includes(invoice.status)) throw unfilable(`invoice ${invoiceUid} is '${String(invoice.status)}', not completed; a voided sale was never issued`);
  const items = await db.all(
    `SELECT "i"."product_name", "i"."modifiers_text", "i"."unit_name", "i"."qty", "i"."total" FROM "invoice_items" AS "i" WHERE "i"."tenant_id" = ? AND "i"."invoice_uid" = ? AND "i"."deleted_at" IS NULL ORDER BY "i"."created_at", "i"."uid"`,
    [scope.tenantId, invoiceUid],
  );
  if (items.length === 0) throw unfilable(`invoice ${invoiceUid} has no lines`);
  const currency = text(invoice.currency) as Currency;
  const total = whole(invoice.total);
  const discount = whole(invoice.discount_amount) ?? 0;
  const recordedTax = whole(invoice.tax_amount) ?? 0;
  const totals = items.map((row) => whole(row.total));
  if (total === null || totals.some((t) => t === null) || (currency !== "SAR" && currency !== "EGP")) throw unfilable(`invoice ${invoiceUid} carries figures that are not whole minor units`);
  const tax = taxSettingsAt(scope.tax, String(invoice.sold_at));
  const rate = tax.taxRatePercent;

  let splits: Split[];
  let allowance: Split | null = null;
  if (tax.taxInclusive) {
    splits = totals.map((t) => splitInclusive(t!, rate, currency));
    if (discount > 0) allowance = splitInclusive(discount, rate, currency);
  } else {
    // The cart rounds one VAT for the whole sale; the lines carry that recorded VAT (with the discount's
    // own VAT added back) split over their nets, so what is filed adds up to what was charged.
    if (discount > 0) allowance = { net: discount, vat: taxOf(discount, percentText(rate)) };
    const lineVats = allocate(recordedTax + (allowance?.vat ?? 0), totals.map((t) => Math.max(t!, 0)));
    splits = totals.map((t, i) => ({ net: t!, vat: lineVats[i]! }));
  }
  const facts: ItemFacts[] = items.map((row, i) => ({
    name: lineName(text(row.product_name) ?? "", text(row.modifiers_text)),
    quantity: quantityText(typeof row.qty === "number" ? row.qty : 1),
    unitCode: unitCodeOf(text(row.unit_name)),
    split: splits[i]!,
  }));
  const figures = requestLines(facts, allowance, currency, rate);
  if (figures.grossTotal.amount !== total) {
    const note = discount > 0 ? ` (the order-level discount of ${discount} is already stated as a document-level allowance, so the remainder is something else)` : "";
    throw unfilable(`the lines total ${figures.grossTotal.amount} but the sale recorded ${total}${note}. Filing it would be rejected and would burn this till's counter value.`);
  }
  return parsedRequest(invoiceUid, {
    invoiceUid,
    egsUnitUid: scope.egsUnitUid,
    ...(typeof invoice.branch_uid === "string" ? { branchUid: invoice.branch_uid } : {}),
    invoiceNumber: text(invoice.invoice_number),
    documentType: "invoice",
    issuedAt: text(invoice.sold_at),
    currency,
    ...figures,
    ...(buyer ? { buyer } : {}),
  });
}

/** The request through the shared schema; what the cloud would refuse is unfilable here. */
export function parsedRequest(documentUid: string, input: Record<string, unknown>): ZatcaInvoiceRequest {
  const parsed = zatcaInvoiceRequestSchema.safeParse(input);
  if (!parsed.success) throw new UnfilableSaleError(documentUid, parsed.error.issues.map((i) => `${i.path.join(".") || "request"}: ${i.message}`).join("; "));
  return parsed.data;
}

export const rowText = text;
export const rowWhole = whole;
