// The receipt job of the till's last sale as the sales screen prints it, rebuilt from what the till's own
// shop database holds of that sale with the same receipt, title, printing rules and builder, so a journey
// can compare the bytes a print queue received with these. Usage:
//   tsx receipt_job_bytes.mts <data home> <database file> <shop uid> <store name> <out file>
import { writeFileSync } from "node:fs";
import type { Row } from "../../apps/web/src/local-db/statement-driver";
import type { SaleResult } from "../../apps/web/src/local-db/repository/sale-request";
import { readReceiptBranch } from "../../apps/web/src/receipts/receipt-branch";
import { cardLabels, receiptLabels, receiptTitles } from "../../apps/web/src/receipts/receipt-labels";
import { createDesktopReceiptPrinter } from "../../apps/web/src/receipts/receipt-printer";
import { readReceiptSettings } from "../../apps/web/src/receipts/receipt-settings";
import { withReceiptTitle } from "../../apps/web/src/receipts/receipt-title";
import { saleReceiptOf } from "../../apps/web/src/receipts/sale-receipt-of";
import { readStoreSettings } from "../../apps/web/src/receipts/store-settings";
import { createTillPrinting } from "../../apps/web/src/receipts/till-printing";
import type { CartLine } from "../../apps/web/src/sales/cart";
import { money } from "../../apps/web/src/common/money";
import type { SaleRecord } from "../../apps/web/src/sales/posting/post-sale";
import { loadShopSettings } from "../../apps/web/src/sales/selling-reads";
import { settleTenders, type Tender, type TenderMethod } from "../../apps/web/src/sales/settlement";
import { computeTotals } from "../../apps/web/src/sales/totals";
import { arabicWords, argumentsOf, withTillDatabase } from "./receipt_tools.mts";

const [dataHome, fileName, tenantId, storeName, out] = argumentsOf(5, "receipt_job_bytes.mts <data home> <database file> <shop uid> <store name> <out file>") as [string, string, string, string, string];
const t = await arabicWords();
const num = (row: Row, column: string) => Number(row[column]);
const text = (row: Row, column: string) => (row[column] === null ? null : String(row[column]));

await withTillDatabase(dataHome, fileName, async (db) => {
  const settings = await loadShopSettings(db, tenantId, "SA");
  if (!settings) throw new Error("the shop's country is not known");
  const { currency } = settings;
  const invoice = await db.get(
    `SELECT i."uid", i."invoice_number", i."subtotal", i."discount_amount", i."total", i."customer_name", i."sold_at", ` +
      `i."donation_minor", i."branch_uid", i."zatca_qr", s."name" AS "staff_name" FROM "invoices" AS i ` +
      `LEFT JOIN "staff_users" AS s ON s."tenant_id" = i."tenant_id" AND s."uid" = i."staff_uid" ` +
      `WHERE i."tenant_id" = ? AND i."deleted_at" IS NULL ORDER BY i."sold_at" DESC LIMIT 1`,
    [tenantId],
  );
  if (!invoice) throw new Error("the till has sold nothing");
  const items = await db.all(
    `SELECT "product_uid", "unit_uid", "product_name", "unit_name", "modifiers_text", "qty", "unit_price", "cost_price", ` +
      `"discount", "total" FROM "invoice_items" WHERE "invoice_uid" = ? AND "deleted_at" IS NULL ORDER BY rowid`,
    [String(invoice.uid)],
  );
  const payments = await db.all(
    `SELECT "method", "amount", "ref_number" FROM "invoice_payments" WHERE "invoice_uid" = ? AND "deleted_at" IS NULL ORDER BY rowid`,
    [String(invoice.uid)],
  );

  // The sale as the screen held it when it was posted: its lines, tenders and figures.
  const lines = items.map((item) => ({
    productUid: text(item, "product_uid"),
    unitUid: text(item, "unit_uid"),
    unitName: text(item, "unit_name") ?? "",
    productName: String(item.product_name),
    modifiersText: text(item, "modifiers_text") ?? undefined,
    qty: num(item, "qty"),
    unitPrice: money(num(item, "unit_price"), currency),
    costPrice: money(num(item, "cost_price"), currency),
    lineDiscount: { kind: "fixed", amount: money(num(item, "discount"), currency) },
  })) as unknown as CartLine[];
  const discount = num(invoice, "discount_amount");
  const { totals } = computeTotals({
    currency,
    lines,
    invoiceDiscount: discount > 0 ? { kind: "fixed", amount: money(discount, currency) } : { kind: "none" },
    tax: settings.tax,
  });
  const tenders: Tender[] = payments.map((p) => ({
    method: String(p.method) as TenderMethod,
    amount: money(num(p, "amount"), currency),
    ...(p.ref_number === null ? {} : { refNumber: String(p.ref_number) }),
  }));
  const donation = invoice.donation_minor === null ? null : money(num(invoice, "donation_minor"), currency);
  const total = num(invoice, "total");
  const record = {
    receipt: {
      invoiceNumber: String(invoice.invoice_number),
      subtotal: num(invoice, "subtotal"),
      total,
      lines: items.map((item) => ({ total: num(item, "total") })),
      donation: null,
    } as unknown as SaleResult,
    changeDue: settleTenders({ total: money(total + (donation?.amount ?? 0), currency), tenders }).changeDue,
    deferredAmount: money(0, currency),
    tenders,
    lines,
    totals,
    customerName: text(invoice, "customer_name"),
    soldAt: String(invoice.sold_at),
    donation,
    notices: [],
    zatca: null,
    zatcaFiling: null,
  } satisfies SaleRecord;

  const storeSettings = await readStoreSettings(db, tenantId);
  const printable = saleReceiptOf(record, {
    storeName,
    storeSettings,
    receiptSettings: readReceiptSettings(storeSettings),
    country: settings.country,
    taxRatePercent: settings.tax.ratePercent,
    cashierName: text(invoice, "staff_name"),
    locale: "ar",
    labels: receiptLabels(t, settings.tax.inclusive),
    tenderLabel: (method) => t(`payment.methods.${method}`),
    zatcaQrBase64: text(invoice, "zatca_qr"),
    donationPartner: null,
  });
  const jobs: Uint8Array[] = [];
  const printer = withReceiptTitle(
    createDesktopReceiptPrinter({
      transport: { print: async (bytes) => void jobs.push(bytes), openDrawer: async () => void jobs.push(new Uint8Array()) },
      resolvePrinter: async () => "capture",
    }),
    () => ({ country: settings.country, taxNumber: storeSettings.get("store.tax_number") ?? "" }),
    () => receiptTitles(t),
  );
  const printing = createTillPrinting({
    printer,
    settings: async () => readReceiptSettings(storeSettings),
    readBranch: () => readReceiptBranch(db, tenantId, String(invoice.branch_uid), "ar"),
    cardLabels: cardLabels(t),
    drawerOpenedWithoutSale: async () => undefined,
    notify: (message) => {
      throw new Error(message);
    },
  });
  await printing.saleCompleted(printable);
  if (jobs.length !== 1) throw new Error(`${jobs.length} jobs were built`);
  writeFileSync(out, jobs[0]!);
  console.log(JSON.stringify({ invoice: record.receipt.invoiceNumber }));
});
