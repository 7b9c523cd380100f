// What follows each completed sale on a Saudi till: its till QR, then its filing through the cloud.
// Neither can undo the sale; a failed QR is reported for the banner, and the filing runs on its own
// so that the receipt never waits for the network.
import { logWarning } from "../common/log";
import type { StatementDriver } from "../local-db/statement-driver";
import { lazyChainStore } from "./chain-store";
import { fileInvoice, type FilingConfig, type FilingOutcome } from "./filing";
import type { TaxSettings } from "./sale-request";
import { stampRecordedSale, type TillQr } from "./till-qr";

export interface SaleStamp {
  readonly zatca: TillQr | null;
  /** Why the sale has no e-stamp, when it has none. */
  readonly failure: string | null;
  readonly zatcaFiling: Promise<FilingOutcome> | null;
}

export interface SaleEInvoicingScope {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly deviceId: string;
  readonly shopName: () => string;
  readonly tax: TaxSettings;
  /** The unit and cloud the sale is filed with right after it; null when the till cannot tell yet. */
  readonly filing: () => Promise<Pick<FilingConfig, "egsUnitUid" | "client"> | null>;
}

export type SaleEInvoicing = (invoiceUid: string) => Promise<SaleStamp>;

export function createSaleEInvoicing(scope: SaleEInvoicingScope): SaleEInvoicing {
  const openChain = lazyChainStore(scope.db, scope);

  const file = async (invoiceUid: string): Promise<FilingOutcome> => {
    try {
      const target = await scope.filing();
      if (!target) return { kind: "deferred", reason: "this till's EGS unit is not known yet" };
      return await fileInvoice({ db: scope.db, tenantId: scope.tenantId, tax: scope.tax, ...target }, invoiceUid);
    } catch (error) {
      return { kind: "deferred", reason: error instanceof Error ? error.message : String(error) };
    }
  };

  return async (invoiceUid) => {
    let zatca: TillQr | null = null;
    let failure: string | null = null;
    try {
      zatca = await stampRecordedSale({ db: scope.db, chain: await openChain(), tenantId: scope.tenantId, shopName: scope.shopName, tax: scope.tax }, invoiceUid);
    } catch (error) {
      failure = error instanceof Error ? error.message : String(error);
      logWarning(`invoice ${invoiceUid} went out with no e-stamp: ${failure}`);
    }
    const zatcaFiling = file(invoiceUid);
    return { zatca, failure, zatcaFiling };
  };
}
