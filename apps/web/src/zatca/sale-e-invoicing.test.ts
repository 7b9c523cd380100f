import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createShopRepository } from "../local-db/repository/shop-repository";
import { cashSale, saleLine } from "../local-db/testing/sale-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { assertPrintableQr } from "./printable-qr";
import { createSaleEInvoicing } from "./sale-e-invoicing";
import { fakeCloud } from "./testing/fake-cloud";
import { DEVICE, SHOP, zatcaShop } from "./testing/zatca-shop";

describe.skipIf(!(await replicaDoorsReady()))("what follows a Saudi sale", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function sold(vat: string | null) {
    const db = await zatcaShop(replicas, vat ? { store_settings: [{ uid: "vat", key: "store.tax_number", value: vat }] } : {});
    const { invoiceUid } = await createShopRepository(db, { tenantId: SHOP, deviceId: DEVICE }).recordSale(cashSale([saleLine({ qty: 2, unitPrice: 575 })]));
    return { db, invoiceUid };
  }

  it("gives the sale its printable till QR, then files it with the cloud", async () => {
    const { db, invoiceUid } = await sold("300000000000003");
    const cloud = fakeCloud();
    const stamp = await createSaleEInvoicing({ db, tenantId: SHOP, deviceId: DEVICE, shopName: () => "متجر", tax: { taxRatePercent: 15, taxInclusive: true }, filing: async () => ({ egsUnitUid: "EGS1", client: cloud }) })(invoiceUid);
    expect(stamp.failure).toBeNull();
    expect(() => assertPrintableQr(stamp.zatca!.qr)).not.toThrow();
    expect(await stamp.zatcaFiling).toMatchObject({ kind: "filed" });
    expect(cloud.issued[0]).toMatchObject({ invoiceUid, grossTotal: { amount: 1150 }, taxTotal: { amount: 150 } });
  });

  it("lets the sale stand without a QR when the shop has no VAT number, and defers filing offline", async () => {
    const { db, invoiceUid } = await sold(null);
    const cloud = fakeCloud();
    cloud.failFor(() => true);
    const stamp = await createSaleEInvoicing({ db, tenantId: SHOP, deviceId: DEVICE, shopName: () => "متجر", tax: { taxRatePercent: 15, taxInclusive: true }, filing: async () => ({ egsUnitUid: "EGS1", client: cloud }) })(invoiceUid);
    expect(stamp).toMatchObject({ zatca: null, failure: expect.stringMatching(/seller VAT number is not configured/) });
    expect(await stamp.zatcaFiling).toEqual({ kind: "deferred", reason: "the cloud could not be reached" });
    expect(await db.get(`SELECT "status" FROM "invoices" WHERE "uid" = ?`, [invoiceUid])).toEqual({ status: "completed" });
  });
});
