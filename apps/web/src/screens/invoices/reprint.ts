// An invoice's receipt printed again from the invoices screen: the sale as recorded, with the shop's receipt
// settings and the branch's details, on the chosen receipt printer, without opening the drawer.
import { readShopFacts } from "../../cloud/shop-facts";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { HostRuntime } from "../../platform/host-runtime";
import { receiptPrinterFor } from "../../receipts/host-receipt-printer";
import { readReceiptBranch } from "../../receipts/receipt-branch";
import { cardLabels, receiptLabels, receiptTitles, tenderLabel, type Translate } from "../../receipts/receipt-labels";
import { readReceiptSettings } from "../../receipts/receipt-settings";
import { withReceiptTitle } from "../../receipts/receipt-title";
import { saleReceiptOf } from "../../receipts/sale-receipt-of";
import { readStoredSale } from "../../receipts/stored-sale";
import { readStoreSettings } from "../../receipts/store-settings";
import { createTillPrinting } from "../../receipts/till-printing";
import { loadShopSettings } from "../../sales/selling-reads";
import { parseTaxHistory, TAX_HISTORY_KEY, taxInForce } from "../../sales/tax-history";
import type { WriteGuard } from "../../staff/guard";

export type ReprintOutcome = "printed" | "failed" | "denied";

export interface ReprintScope {
  readonly runtime: Pick<HostRuntime, "platform" | "capabilities" | "currentPrinter">;
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly country: string | null;
  /** The printed receipt's locale and translator: the product language's while a cashier language is on screen. */
  readonly locale: string;
  readonly t: Translate;
  readonly local: Parameters<typeof readShopFacts>[0];
  readonly guard: WriteGuard;
}

export async function reprintInvoice(scope: ReprintScope, invoiceUid: string): Promise<ReprintOutcome> {
  const { db, tenantId, t, locale } = scope;
  if (!scope.guard.may("reprintInvoice")) return "denied";
  const settings = await loadShopSettings(db, tenantId, scope.country);
  if (!settings) return "failed";
  const storeSettings = await readStoreSettings(db, tenantId);
  const history = parseTaxHistory(storeSettings.get(TAX_HISTORY_KEY));
  const stored = await readStoredSale(db, tenantId, invoiceUid, settings.currency, (soldAt) => taxInForce(history, settings.tax, soldAt));
  if (!stored) return "failed";
  const printable = saleReceiptOf(stored.record, {
    storeName: readShopFacts(scope.local, tenantId)?.name ?? "",
    storeSettings,
    receiptSettings: readReceiptSettings(storeSettings),
    country: settings.country,
    taxRatePercent: stored.tax.ratePercent,
    cashierName: stored.cashierName,
    locale,
    labels: receiptLabels(t, stored.tax.inclusive),
    tenderLabel: tenderLabel(t),
    zatcaQrBase64: stored.zatcaQr,
    donationPartner: null,
  });
  let outcome: ReprintOutcome = "printed";
  const printing = createTillPrinting({
    printer: withReceiptTitle(
      receiptPrinterFor(scope.runtime),
      () => ({ country: settings.country, taxNumber: storeSettings.get("store.tax_number") ?? "" }),
      () => receiptTitles(t),
    ),
    // A reprint from here never opens the drawer: no money changes hands.
    settings: async () => ({ ...readReceiptSettings(storeSettings), openDrawer: false }),
    readBranch: () => readReceiptBranch(db, tenantId, stored.branchUid, locale),
    cardLabels: cardLabels(t),
    drawerOpenedWithoutSale: async () => undefined,
    notify: () => {
      outcome = "failed";
    },
  });
  await printing.printAgain(printable);
  return outcome;
}
