import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import type { StatementDriver } from "../local-db/statement-driver";
import { openChainStore, seedPreviousHash, type ChainStore } from "./chain-store";
import type { StampKeyRecord } from "./key-vault";
import { stampSaleOnDevice, submissionFor } from "./stamp";
import { request } from "./testing/requests";
import { stampKeyRecord } from "./testing/stamp-key-fixture";
import { DEVICE, invoiceRow, SHOP, zatcaShop } from "./testing/zatca-shop";
import { ZatcaError } from "./zatca-error";

const INVOICE = "01HZX0INV0000000000000001";

describe.skipIf(!(await replicaDoorsReady()))("the chain and stamping on the till", () => {
  let replicas: ReplicaDoors;
  let record: StampKeyRecord;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    record = await stampKeyRecord("EGS1");
  });
  afterAll(() => replicas.close());

  async function setup(): Promise<{ db: StatementDriver; chain: ChainStore }> {
    const db = await zatcaShop(replicas, { invoices: [invoiceRow(INVOICE), invoiceRow("second")] });
    return { db, chain: await openChainStore(db, { tenantId: SHOP, deviceId: DEVICE }) };
  }

  it("stamps the first document at ICV 1 with the seed PIH, and again with the same UUID and ICV", async () => {
    const { db, chain } = await setup();
    const first = await stampSaleOnDevice({ chain, record, tenantId: SHOP, request: request() });
    expect(first.position).toMatchObject({ icv: 1, previousHash: await seedPreviousHash(), status: "committed" });
    const again = await stampSaleOnDevice({ chain, record, tenantId: SHOP, request: request(), now: new Date(Date.now() + 60_000) });
    expect([again.uuid, again.position.icv, again.invoiceHash]).toEqual([first.uuid, 1, first.invoiceHash]);
    expect(await chain.getChainState("EGS1")).toMatchObject({ issuedIcv: 1, committedIcv: 1, lastInvoiceHash: first.invoiceHash });

    const row = await db.get(`SELECT * FROM "invoices" WHERE "uid" = ?`, [INVOICE]);
    expect(row).toMatchObject({ zatca_egs_unit_uid: "EGS1", zatca_icv: 1, zatca_hash: first.invoiceHash, zatca_qr: first.qr, zatca_status: "pending", zatca_uuid: first.uuid });
    const events = await db.all<{ action: string; payload: string }>(`SELECT "action", "payload" FROM "outbox" WHERE "row_uid" = ?`, [INVOICE]);
    expect(events).toHaveLength(1);
    expect(JSON.parse(events[0]!.payload)).toMatchObject({ uid: INVOICE, total: 11500, zatca_hash: first.invoiceHash });

    const second = await stampSaleOnDevice({ chain, record, tenantId: SHOP, request: request({ invoiceUid: "second", invoiceNumber: "N2" }) });
    expect(second.position).toMatchObject({ icv: 2, previousHash: first.invoiceHash });
    const submission = submissionFor(request({ invoiceUid: "second", invoiceNumber: "N2" }), second);
    expect(submission).toMatchObject({ icv: 2, previousInvoiceHash: first.invoiceHash, invoiceTypeName: "0200000", invoiceTypeCode: "388" });
    expect(Buffer.from(submission.signedXmlBase64, "base64").toString()).toBe(second.xml);
  });

  it("reserves no counter value for a document that cannot be built: the corrected attempt takes the first", async () => {
    const { db, chain } = await setup();
    const r = request();
    const wrong = { ...r, grossTotal: { ...r.grossTotal, amount: r.grossTotal.amount + 4 } };
    await expect(stampSaleOnDevice({ chain, record, tenantId: SHOP, request: wrong })).rejects.toMatchObject({ code: "INVOICE_INVALID" });
    expect(await chain.listUnsettledPositions("EGS1")).toEqual([]);
    expect(await chain.getChainState("EGS1")).toBeNull();
    expect(await db.get(`SELECT "zatca_status" FROM "invoices" WHERE "uid" = ?`, [INVOICE])).toEqual({ zatca_status: null });
    expect((await stampSaleOnDevice({ chain, record, tenantId: SHOP, request: r })).position.icv).toBe(1);
  });

  it("refuses what would put two documents on one counter value", async () => {
    const { chain } = await setup();
    await chain.nextChainPosition("EGS1", INVOICE);
    await expect(chain.nextChainPosition("EGS2", INVOICE)).rejects.toThrow(`invoice ${INVOICE} already holds a position in chain EGS1; it cannot be re-issued through EGS2`);
    await chain.commitChainPosition({ invoiceUid: INVOICE, invoiceHash: "h1", qr: "q", uuid: "u", xmlPath: null });
    await expect(chain.commitChainPosition({ invoiceUid: INVOICE, invoiceHash: "h2", qr: "q", uuid: "u", xmlPath: null })).rejects.toThrow(/already committed at ICV 1 with a different hash/);
    await expect(chain.commitChainPosition({ invoiceUid: "never", invoiceHash: "h", qr: "q", uuid: "u", xmlPath: null })).rejects.toThrow("invoice never has no reserved chain position; call nextChainPosition before building the invoice");
    await chain.nextChainPosition("EGS1", "second");
    await chain.burnChainPosition("second", "signing failed");
    await expect(chain.nextChainPosition("EGS1", "second")).rejects.toThrow(/burned ICV 2; a correction must be a NEW invoice/);
    expect((await chain.nextChainPosition("EGS1", "third")).icv).toBe(3);
  });

  it("restores a chain forwards only, and refuses an ICV that is not a positive integer", async () => {
    const { chain } = await setup();
    await chain.restoreChainPosition({ egsUnitUid: "EGS1", icv: 10, invoiceHash: "cloud-10" });
    await chain.restoreChainPosition({ egsUnitUid: "EGS1", icv: 4, invoiceHash: "cloud-4" });
    expect(await chain.getChainState("EGS1")).toMatchObject({ issuedIcv: 10, committedIcv: 10, lastInvoiceHash: "cloud-10" });
    expect(await chain.nextChainPosition("EGS1", INVOICE)).toMatchObject({ icv: 11, previousHash: "cloud-10" });
    await expect(chain.restoreChainPosition({ egsUnitUid: "EGS1", icv: 0, invoiceHash: "x" })).rejects.toBeInstanceOf(ZatcaError);
  });

  it("refuses a unit of another shop", async () => {
    const { db, chain } = await setup();
    await chain.nextChainPosition("EGS1", INVOICE);
    const foreign = await openChainStore(db, { tenantId: "shop-2", deviceId: DEVICE });
    await expect(foreign.nextChainPosition("EGS1", "x")).rejects.toThrow("EGS unit EGS1 belongs to tenant shop-1, not shop-2");
  });
});
