// A recorded sale as the sales screen held it when it was posted, read back from the shop database so that
// its receipt can be printed again byte for byte: its lines, tenders, figures, the tax it was recorded
// with, cashier and branch.
import { money, type Currency } from "../common/money";
import type { SaleResult } from "../local-db/repository/sale-request";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import type { CartLine } from "../sales/cart";
import type { SaleRecord } from "../sales/posting/post-sale";
import { settleTenders, type Tender, type TenderMethod } from "../sales/settlement";
import type { TaxRule } from "../sales/totals";
import { computeTotals } from "../sales/totals";
import { recordedTax } from "./recorded-tax";

export interface StoredSale {
  readonly record: SaleRecord;
  /** The rule the sale was taxed by, which the receipt prints whatever the shop's rate is now. */
  readonly tax: TaxRule;
  readonly cashierName: string | null;
  readonly branchUid: string;
  readonly zatcaQr: string | null;
}

/** A stored value that does not fit the receipt: the reprint is refused rather than printed wrong. */
export class StoredSaleError extends Error {
  override readonly name = "StoredSaleError";
  constructor(what: string) {
    super(`the stored sale cannot be printed again: ${what}`);
  }
}

function minor(row: Row, column: string): number {
  const value = row[column];
  if (typeof value !== "number" || !Number.isSafeInteger(value)) throw new StoredSaleError(`${column} is ${String(value)}`);
  return value;
}

function quantity(row: Row, column: string): number {
  const value = row[column];
  if (typeof value !== "number" || !Number.isFinite(value)) throw new StoredSaleError(`${column} is ${String(value)}`);
  return value;
}

const text = (row: Row, column: string): string | null => (typeof row[column] === "string" ? (row[column] as string) : null);

/** `taxAt` gives the shop's tax rule at a moment of sale, for what the invoice did not record. */
export async function readStoredSale(
  db: StatementDriver,
  tenantId: string,
  invoiceUid: string,
  currency: Currency,
  taxAt: (soldAt: string) => TaxRule,
): Promise<StoredSale | null> {
  const [invoice, items, payments] = await Promise.all([
    db.get(
      `SELECT i."uid", i."invoice_number", i."subtotal", i."discount_amount", i."tax_amount", i."total", i."customer_name", i."sold_at", ` +
        `i."donation_minor", COALESCE(i."branch_uid", i."tenant_id") AS "branch_uid", i."zatca_qr", s."name" AS "staff_name" FROM "invoices" AS i ` +
        `LEFT JOIN "staff_users" AS s ON s."tenant_id" = i."tenant_id" AND s."uid" = i."staff_uid" ` +
        `WHERE i."tenant_id" = ? AND i."uid" = ? AND i."deleted_at" IS NULL`,
      [tenantId, invoiceUid],
    ),
    db.all(
      `SELECT "product_uid", "unit_uid", "product_name", "unit_name", "modifiers_text", "qty", "unit_price", "cost_price", ` +
        `"discount", "total" FROM "invoice_items" WHERE "tenant_id" = ? AND "invoice_uid" = ? AND "deleted_at" IS NULL ORDER BY rowid`,
      [tenantId, invoiceUid],
    ),
    db.all(
      `SELECT "method", "amount", "ref_number" FROM "invoice_payments" WHERE "tenant_id" = ? AND "invoice_uid" = ? AND "deleted_at" IS NULL ORDER BY rowid`,
      [tenantId, invoiceUid],
    ),
  ]);
  if (!invoice) return null;
  const number = text(invoice, "invoice_number");
  const soldAt = text(invoice, "sold_at");
  if (!number || !soldAt) throw new StoredSaleError("the invoice has no number or time");

  const lines = items.map((item) => ({
    productUid: text(item, "product_uid"),
    unitUid: text(item, "unit_uid"),
    unitName: text(item, "unit_name") ?? "",
    productName: text(item, "product_name") ?? "",
    modifiersText: text(item, "modifiers_text") ?? undefined,
    qty: quantity(item, "qty"),
    unitPrice: money(minor(item, "unit_price"), currency),
    costPrice: money(minor(item, "cost_price"), currency),
    lineDiscount: { kind: "fixed", amount: money(minor(item, "discount"), currency) },
  })) as unknown as CartLine[];
  const discount = minor(invoice, "discount_amount");
  const total = minor(invoice, "total");
  const zatcaQr = text(invoice, "zatca_qr");
  const recorded = recordedTax({ total, taxAmount: minor(invoice, "tax_amount"), zatcaQr }, taxAt(soldAt), currency);
  const computed = computeTotals({
    currency,
    lines,
    invoiceDiscount: discount > 0 ? { kind: "fixed", amount: money(discount, currency) } : { kind: "none" },
    tax: recorded.rule,
  }).totals;
  const totals = { ...computed, taxAmount: money(recorded.amount, currency) };
  const tenders: Tender[] = payments.map((p) => ({
    method: (text(p, "method") ?? "") as TenderMethod,
    amount: money(minor(p, "amount"), currency),
    ...(text(p, "ref_number") === null ? {} : { refNumber: text(p, "ref_number")! }),
  }));
  const donation = invoice.donation_minor === null ? null : money(minor(invoice, "donation_minor"), currency);
  const record = {
    receipt: {
      invoiceNumber: number,
      subtotal: minor(invoice, "subtotal"),
      total,
      lines: items.map((item) => ({ total: minor(item, "total") })),
      donation: null,
    } as unknown as SaleResult,
    changeDue: settleTenders({ total: money(total + (donation?.amount ?? 0), currency), tenders }).changeDue,
    deferredAmount: money(0, currency),
    tenders,
    lines,
    totals,
    customerName: text(invoice, "customer_name"),
    soldAt,
    donation,
    notices: [],
    zatca: null,
    zatcaFiling: null,
  } satisfies SaleRecord;
  return { record, tax: recorded.rule, cashierName: text(invoice, "staff_name"), branchUid: text(invoice, "branch_uid") ?? tenantId, zatcaQr };
}
