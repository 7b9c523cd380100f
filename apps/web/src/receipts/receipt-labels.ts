// The labels a receipt prints, from the receipts texts, in the language of the translator given.
import type { ReceiptTitleTexts } from "./receipt-title";
import type { SaleReceiptLabels } from "./sale-receipt";
import type { CardLabels } from "./till-printing";

export type Translate = (key: string) => string;

const label = (t: Translate, name: string) => t(`receipts.labels.${name}`);

/** The sale receipt's labels; a tax-inclusive shop's tax row says the tax is included. */
export function receiptLabels(t: Translate, taxInclusive: boolean): SaleReceiptLabels {
  const names = ["invoice", "date", "cashier", "customer", "item", "qty", "price", "total", "subtotal", "discount", "grandTotal", "change", "thanks", "taxNumber", "hijriDate"] as const;
  const labels = Object.fromEntries(names.map((name) => [name, label(t, name)])) as Record<(typeof names)[number], string>;
  return { ...labels, tax: label(t, taxInclusive ? "taxIncluded" : "tax") };
}

/** A payment line's label: the tender method's name. */
export const tenderLabel = (t: Translate) => (method: string) => t(`payment.methods.${method}`);

export const cardLabels = (t: Translate): CardLabels => ({
  machineAuth: label(t, "machineAuth"),
  machineCard: label(t, "machineCard"),
  machineTerminal: label(t, "machineTerminal"),
});

export const receiptTitles = (t: Translate): ReceiptTitleTexts => ({
  simplifiedTaxInvoice: label(t, "simplifiedTaxInvoice"),
  invoice: label(t, "invoiceTitle"),
});
