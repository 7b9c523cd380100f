import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { IDBFactory } from "fake-indexeddb";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createApiClient } from "../cloud/client";
import { createShopRepository } from "../local-db/repository/shop-repository";
import { cashSale, saleLine } from "../local-db/testing/sale-fixture";
import { insertRows } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { lazyChainStore } from "./chain-store";
import { createEInvoicingController } from "./e-invoicing-controller";
import { eInvoicingApi } from "./e-invoicing-wiring";
import { createKeyVault } from "./key-vault";
import { postReturn } from "../sales/returns/post-return";
import { createSaleEInvoicing } from "./sale-e-invoicing";
import { stampRecordedSale } from "./till-qr";
import { DEVICE, zatcaShop } from "./testing/zatca-shop";

describe.skipIf(!(await replicaDoorsReady()))("e-invoicing against the cloud stand-in", () => {
  let h: Harness;
  let replicas: ReplicaDoors;
  beforeAll(async () => {
    h = await startHarness();
    replicas = new ReplicaDoors();
  });
  afterAll(async () => {
    await h.cloud.close();
    await replicas.close();
  });

  /** The stand-in's demo shop with an active unit, its database on this till and its e-invoicing section. */
  async function activeShop() {
    const token = await h.tokenFor(DEVICE);
    const client = createApiClient({ baseUrl: h.cloud.origin, getTokens: () => ({ accessToken: token, refreshToken: "r", expiresIn: 900 }) });
    const unit = await client.zatca.registerUnit({ name: "till 1" });
    await client.zatca.putCsr(unit.uid, {});
    await client.zatca.complianceCsid(unit.uid, { otp: "123456" });
    await client.zatca.complianceChecks(unit.uid, {});
    await client.zatca.productionCsid(unit.uid, {});
    const tenantId = h.demo.tenantUid;
    const db = await zatcaShop(replicas);
    await insertRows(db, tenantId, "store_settings", [{ uid: "vat", key: "store.tax_number", value: "300000000000003" }]);
    const tax = { taxRatePercent: 15, taxInclusive: true };
    const chain = lazyChainStore(db, { tenantId, deviceId: DEVICE });
    const controller = createEInvoicingController({
      db, tenantId, deviceId: DEVICE, branchUid: tenantId, tax, api: eInvoicingApi(client), vault: createKeyVault(new IDBFactory()), chain,
      online: () => true, newUid: () => crypto.randomUUID(),
    });
    return { client, unit, tenantId, db, tax, chain, controller };
  }

  it("adopts the unit's key, files the sales through the cloud and signs the return's credit note on the till", async () => {
    const { client, unit, tenantId, db, tax, chain, controller } = await activeShop();
    const before = await controller.load();
    expect(before).toMatchObject({ unit: { uid: unit.uid, status: "active" }, custody: "absent" });
    expect(before.steps.at(-1)).toMatchObject({ id: "ready", status: "blocked", reason: "key_not_on_this_till" });
    expect(await controller.adopt(unit.uid, false)).toMatchObject({ egsUnitUid: unit.uid, chainIcv: 0, replaced: false });
    const after = await controller.load();
    expect(after.custody).toBe("device");
    expect(after.steps.at(-1)).toMatchObject({ id: "ready", status: "done" });

    // Sold offline: each sale has its till QR in this device's chain.
    const repo = createShopRepository(db, { tenantId, deviceId: DEVICE });
    const sales = [];
    for (const price of [1150, 2300]) {
      const { invoiceUid } = await repo.recordSale(cashSale([saleLine({ qty: 1, unitPrice: price })]));
      await stampRecordedSale({ db, chain: await chain(), tenantId, shopName: () => "متجر", tax }, invoiceUid);
      sales.push(invoiceUid);
    }
    const items = await repo.listInvoiceItems(sales[0]!);
    await insertRows(db, tenantId, "returns", [{ uid: "ret-1", invoice_uid: sales[0], return_number: "R-1", reason: "defective", refund_method: "cash", total: 1150, currency: "SAR", created_at: new Date().toISOString() }]);
    await insertRows(db, tenantId, "return_items", [{ uid: "ret-1-a", return_uid: "ret-1", invoice_item_uid: String(items[0]!.uid), qty: 1, amount: 1150 }]);

    const ran = await controller.fileNow(after.unit);
    expect(ran).toEqual({
      invoices: { attempted: 2, filed: 2, unfilable: 0, deferredReason: null },
      creditNotes: { attempted: 1, filed: 1, unfilable: 0, deferredReason: null },
    });
    const filed = (await client.zatca.submissions({ egsUnitUid: unit.uid })).submissions;
    expect(filed.map((s) => [s.invoiceUid, s.icv]).sort((a, b) => Number(a[1]) - Number(b[1]))).toEqual([[sales[0], 1], [sales[1], 2], ["ret-1", 3]]);
    expect(await db.get(`SELECT "status", "icv" FROM "zatca_credit_notes" WHERE "return_uid" = 'ret-1'`)).toEqual({ status: "reported", icv: 3 });
    expect((await controller.load()).compliance.severity).toBe("clear");
  });

  it("sells offline, takes a partial return, and once back online files the invoice and then its credit note", async () => {
    const { client, unit, tenantId, db, tax, controller } = await activeShop();
    const repo = createShopRepository(db, { tenantId, deviceId: DEVICE });
    const { invoiceUid } = await repo.recordSale(cashSale([saleLine({ qty: 2, unitPrice: 1150 }), saleLine({ qty: 1, unitPrice: 2300 })], { soldAt: new Date().toISOString() }));

    // Offline: the sale gets its till QR and its filing waits.
    const nowhere = createApiClient({ baseUrl: "http://127.0.0.1:9", getTokens: () => null });
    const afterSale = createSaleEInvoicing({ db, tenantId, deviceId: DEVICE, shopName: () => "متجر", tax, filing: async () => ({ egsUnitUid: unit.uid, client: { issue: nowhere.zatca.issueInvoice } }) });
    const stamp = await afterSale(invoiceUid);
    expect(stamp.zatca).not.toBeNull();
    expect((await stamp.zatcaFiling)?.kind).toBe("deferred");
    const [first] = await repo.listInvoiceItems(invoiceUid);
    const returned = await postReturn(db, { tenantId, deviceId: DEVICE }, { invoiceUid, lines: [{ invoiceItemUid: String(first!.uid), qty: 1, restock: false }], reason: "defective", refundMethod: "cash", taxAt: () => ({ ratePercent: 15, inclusive: true }) });
    expect(returned.invoiceStatus).toBe("partially_returned");

    // Back online: Settings → e-invoicing files the invoice, then the credit note.
    const view = await controller.load();
    expect(view.compliance).toMatchObject({ unreported: { count: 1 }, severity: "pending" });
    expect(await controller.fileNow(view.unit)).toEqual({
      invoices: { attempted: 1, filed: 1, unfilable: 0, deferredReason: null },
      creditNotes: { attempted: 1, filed: 1, unfilable: 0, deferredReason: null },
    });
    const ours = new Set([invoiceUid, returned.returnUid]);
    const filed = (await client.zatca.submissions({ egsUnitUid: view.unit!.uid })).submissions.filter((s) => ours.has(s.invoiceUid)).sort((a, b) => a.icv - b.icv);
    expect(filed.map((s) => [s.invoiceUid, s.status])).toEqual([[invoiceUid, "accepted"], [returned.returnUid, "accepted"]]);
    expect(await db.get(`SELECT "zatca_status" FROM "invoices" WHERE "uid" = ?`, [invoiceUid])).toEqual({ zatca_status: "reported" });
    expect(await db.get(`SELECT "status" FROM "zatca_credit_notes" WHERE "return_uid" = ?`, [returned.returnUid])).toEqual({ status: "reported" });
    expect((await controller.load()).compliance.severity).toBe("clear");
  });
});
