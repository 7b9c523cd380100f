// The receipt job of the till's last sale as the sales screen prints it, rebuilt from what the till's own
// shop database holds of that sale with the same receipt, title, printing rules and builder, so a journey
// can compare the bytes a print queue received with these. Usage:
//   tsx receipt_job_bytes.mts <data home> <database file> <shop uid> <store name> <out file>
import { writeFileSync } from "node:fs";
import { readReceiptBranch } from "../../apps/web/src/receipts/receipt-branch";
import { cardLabels, receiptLabels, receiptTitles, tenderLabel } from "../../apps/web/src/receipts/receipt-labels";
import { createDesktopReceiptPrinter } from "../../apps/web/src/receipts/receipt-printer";
import { readReceiptSettings } from "../../apps/web/src/receipts/receipt-settings";
import { withReceiptTitle } from "../../apps/web/src/receipts/receipt-title";
import { saleReceiptOf } from "../../apps/web/src/receipts/sale-receipt-of";
import { readStoredSale } from "../../apps/web/src/receipts/stored-sale";
import { readStoreSettings } from "../../apps/web/src/receipts/store-settings";
import { createTillPrinting } from "../../apps/web/src/receipts/till-printing";
import type { StatementDriver } from "../../apps/web/src/local-db/statement-driver";
import { loadShopSettings } from "../../apps/web/src/sales/selling-reads";
import { taxRuleAt } from "../../apps/web/src/sales/tax-history";
import { arabicWords, argumentsOf, withTillDatabase } from "./receipt_tools.mts";

const [dataHome, fileName, tenantId, storeName, out] = argumentsOf(5, "receipt_job_bytes.mts <data home> <database file> <shop uid> <store name> <out file>") as [string, string, string, string, string];
const t = await arabicWords();

async function lastInvoiceUid(db: StatementDriver, shop: string): Promise<string> {
  const row = await db.get<{ uid: string }>(
    `SELECT "uid" FROM "invoices" WHERE "tenant_id" = ? AND "deleted_at" IS NULL ORDER BY "sold_at" DESC LIMIT 1`,
    [shop],
  );
  if (!row) throw new Error("the till has sold nothing");
  return row.uid;
}

await withTillDatabase(dataHome, fileName, async (db) => {
  const settings = await loadShopSettings(db, tenantId, "SA");
  if (!settings) throw new Error("the shop's country is not known");
  const { currency } = settings;
  const stored = await readStoredSale(db, tenantId, await lastInvoiceUid(db, tenantId), currency, taxRuleAt(settings));
  if (!stored) throw new Error("the till has sold nothing");
  const { record } = stored;

  const storeSettings = await readStoreSettings(db, tenantId);
  const printable = saleReceiptOf(record, {
    storeName,
    storeSettings,
    receiptSettings: readReceiptSettings(storeSettings),
    country: settings.country,
    taxRatePercent: settings.tax.ratePercent,
    cashierName: stored.cashierName,
    locale: "ar",
    labels: receiptLabels(t, settings.tax.inclusive),
    tenderLabel: tenderLabel(t),
    zatcaQrBase64: stored.zatcaQr,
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
    readBranch: () => readReceiptBranch(db, tenantId, stored.branchUid, "ar"),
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
