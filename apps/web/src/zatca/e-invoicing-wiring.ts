// The e-invoicing objects of one shop on this till, built from what the app holds: the cloud client, the
// browser's key database and storage, and the shop's tax settings.
import type { ApiClient } from "../cloud/client";
import { newUlid } from "../common/ulid";
import type { StatementDriver } from "../local-db/statement-driver";
import { lazyChainStore } from "./chain-store";
import { activeUnit, createEInvoicingController, unitForBranch, type EInvoicingApi, type EInvoicingController } from "./e-invoicing-controller";
import { createKeyVault } from "./key-vault";
import { createSaleEInvoicing } from "./sale-e-invoicing";
import type { TaxSettings } from "./sale-request";
import { guardWrites, type WriteGuard } from "../staff/guard";

export interface EInvoicingShop {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly deviceId: string;
  readonly branchUid: string;
  readonly tax: TaxSettings;
  readonly client: ApiClient;
}

export const eInvoicingApi = (client: ApiClient): EInvoicingApi => ({
  units: () => client.zatca.units(),
  registerUnit: (body) => client.zatca.registerUnit(body),
  putCsr: (unitUid) => client.zatca.putCsr(unitUid, {}),
  complianceCsid: (unitUid, body) => client.zatca.complianceCsid(unitUid, body),
  complianceChecks: (unitUid) => client.zatca.complianceChecks(unitUid, {}),
  productionCsid: (unitUid) => client.zatca.productionCsid(unitUid, {}),
  resume: (unitUid) => client.zatca.resume(unitUid, {}),
  retire: (unitUid) => client.zatca.retire(unitUid, {}),
  stampKey: (unitUid) => client.zatca.stampKey(unitUid, {}),
  issueInvoice: (request) => client.zatca.issueInvoice(request),
  submit: (submission) => client.zatca.submit(submission),
});

export function settingsEInvoicing(shop: EInvoicingShop) {
  return createEInvoicingController({
    ...shop,
    api: eInvoicingApi(shop.client),
    vault: createKeyVault(globalThis.indexedDB),
    chain: lazyChainStore(shop.db, shop),
    storage: globalThis.navigator?.storage,
    online: () => globalThis.navigator?.onLine !== false,
    newUid: () => newUlid(),
  });
}

/** Registering this till's unit, taking its key and the shop's VAT number are the shop's settings: each asks for their right. */
export const guardEInvoicing = (controller: EInvoicingController, guard: WriteGuard): EInvoicingController =>
  guardWrites(controller, { saveVatNumber: "editSettings", step: "editSettings", adopt: "editSettings" }, guard);

/** What follows each sale: the till QR, then filing with the till's active unit, when it has one. */
export function salesEInvoicing(shop: EInvoicingShop & { shopName: () => string }) {
  const api = eInvoicingApi(shop.client);
  return createSaleEInvoicing({
    ...shop,
    filing: async () => {
      const unit = activeUnit(unitForBranch((await api.units()).units, shop.branchUid));
      return unit ? { egsUnitUid: unit.uid, client: { issue: api.issueInvoice } } : null;
    },
  });
}
