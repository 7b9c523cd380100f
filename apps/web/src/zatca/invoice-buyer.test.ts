import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { BUYER_VAT_MESSAGE } from "../cloud/contract/zatca-request";
import { readMeta, writeMeta } from "../local-db/meta";
import type { Row } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { openChainStore } from "./chain-store";
import { fileCreditNote } from "./credit-notes";
import { fileInvoice, fileInvoiceBatch, type FilingConfig } from "./filing";
import type { StampKeyRecord } from "./key-vault";
import { fakeCloud, memoryVault } from "./testing/fake-cloud";
import { stampKeyRecord } from "./testing/stamp-key-fixture";
import { invoiceRow, SHOP, DEVICE, zatcaShop } from "./testing/zatca-shop";

const UNIT = "EGS1";
const address = { streetName: "Olaya", buildingNumber: "7788", citySubdivisionName: "Sulaimania", cityName: "Riyadh", postalZone: "12245", countryCode: "SA" };
const buyer = (vatNumber: string) => ({ name: "شركة المشتري", vatNumber, address });
const decoded = (base64: string) => Buffer.from(base64, "base64").toString("utf8");

describe.skipIf(!(await replicaDoorsReady()))("the buyer of a standard invoice", () => {
  let replicas: ReplicaDoors;
  let record: StampKeyRecord;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    record = await stampKeyRecord(UNIT);
  });
  afterAll(() => replicas.close());

  /** A sale of 11.50 and a return of it, with the unit's key on the till unless told otherwise. */
  async function shop(withKey = true) {
    const tables: Record<string, Row[]> = {
      invoices: [invoiceRow("s1", { total: 1150, subtotal: 1150 })],
      invoice_items: [{ uid: "s1-a", invoice_uid: "s1", product_name: "قهوة", qty: 1, unit_price: 1150, total: 1150 }],
      returns: [{ uid: "r1", invoice_uid: "s1", return_number: "R-1", reason: "defective", refund_method: "cash", total: 1150, currency: "SAR", created_at: "2024-05-01T12:00:00.000Z" }],
      return_items: [{ uid: "r1-a", return_uid: "r1", invoice_item_uid: "s1-a", qty: 1, amount: 1150 }],
    };
    const db = await zatcaShop(replicas, tables);
    const chain = await openChainStore(db, { tenantId: SHOP, deviceId: DEVICE });
    const vault = memoryVault();
    if (withKey) await vault.write(record);
    const cloud = fakeCloud();
    const config: FilingConfig = { db, tenantId: SHOP, egsUnitUid: UNIT, client: cloud, tax: { taxRatePercent: 15, taxInclusive: true }, stamping: { vault, chain, client: cloud } };
    return { db, chain, cloud, config };
  }

  it.each([
    ["five digits", "12345", `buyer.vatNumber: ${BUYER_VAT_MESSAGE}`],
    ["first digit not 3", "111111111111113", `buyer.vatNumber: ${BUYER_VAT_MESSAGE}`],
    ["last digit not 3", "311111111111112", `buyer.vatNumber: ${BUYER_VAT_MESSAGE}`],
    ["sixteen digits", "3111111111111113", `buyer.vatNumber: ${BUYER_VAT_MESSAGE}`],
    ["a letter inside", "31111111111a113", `buyer.vatNumber: ${BUYER_VAT_MESSAGE}`],
    ["Arabic-Indic digits", "٣١١١١١١١١١١١١١٣", `buyer.vatNumber: ${BUYER_VAT_MESSAGE}`],
    ["a space before", " 311111111111113", `buyer.vatNumber: ${BUYER_VAT_MESSAGE}`],
    ["a number, not a text", 311111111111113, /^buyer\.vatNumber: /],
    ["a name of 10 000 letters", undefined, /^buyer\.name: /],
    ["a buyer that is not an object", null, /expected object/],
  ])("refuses a buyer with %s before anything is reserved", async (label, vat, reason) => {
    const { db, chain, cloud, config } = await shop();
    const entered = label.startsWith("a name") ? { ...buyer("311111111111113"), name: "م".repeat(10_000) } : label.startsWith("a buyer") ? "شركة" : { ...buyer(""), vatNumber: vat };
    const outcome = await fileInvoice(config, "s1", entered as never);
    expect(outcome).toMatchObject({ kind: "unfilable", reason: typeof reason === "string" ? reason : expect.stringMatching(reason) });
    expect(await chain.getChainState(UNIT)).toBeNull();
    expect([cloud.issued, cloud.submitted]).toEqual([[], []]);
    expect(await readMeta(db, "zatca:buyer:s1")).toBeNull();
    expect(await db.get(`SELECT "zatca_status" FROM "invoices" WHERE "uid" = 's1'`)).toEqual({ zatca_status: null });
  });

  it("files a standard invoice signed on the till, then its credit note as standard with the invoice's buyer", async () => {
    const { cloud, config } = await shop();
    expect(await fileInvoice(config, "s1", buyer("311111111111113"))).toMatchObject({ kind: "stamped" });
    expect(await fileCreditNote(config, "r1")).toMatchObject({ kind: "stamped" });
    const [invoice, note] = cloud.submitted;
    expect([invoice!.invoiceTypeName, invoice!.invoiceTypeCode, note!.invoiceTypeName, note!.invoiceTypeCode]).toEqual(["0100000", "388", "0100000", "381"]);
    const xml = decoded(note!.signedXmlBase64);
    expect(xml).toMatch(/<cac:AccountingCustomerParty>[\s\S]*<cbc:CompanyID>311111111111113<\/cbc:CompanyID>[\s\S]*<cbc:RegistrationName>شركة المشتري<\/cbc:RegistrationName>/);
    expect(xml).toContain("<cbc:ActualDeliveryDate>");
  });

  it("keeps the buyer entered with a deferred filing for the batch that files it, and for its credit note", async () => {
    const { cloud, config } = await shop(false);
    cloud.failFor(() => true);
    expect(await fileInvoice(config, "s1", buyer("311111111111113"))).toMatchObject({ kind: "deferred" });
    cloud.failFor(() => false);
    expect(await fileInvoiceBatch(config)).toMatchObject({ filed: 1 });
    expect((await fileCreditNote(config, "r1")).kind).toBe("filed");
    expect(cloud.issued.map((r) => [r.documentType, r.buyer?.vatNumber])).toEqual([["invoice", "311111111111113"], ["creditNote", "311111111111113"]]);
  });

  it("leaves a sale unfiled rather than simplified when the buyer kept for it is damaged", async () => {
    const { db, cloud, config } = await shop();
    await writeMeta(db, "zatca:buyer:s1", '{"name": "شركة", "vatNumber": "12345"');
    expect(await fileInvoice(config, "s1")).toMatchObject({ kind: "unfilable", reason: expect.stringMatching(/^the buyer kept for invoice s1 is damaged: /) });
    expect(cloud.submitted).toEqual([]);
  });
});
