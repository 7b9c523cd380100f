import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { openChainStore, type ChainStore } from "./chain-store";
import { deadlineOf, getComplianceStatus } from "./compliance";
import { fileCreditNote, fileCreditNoteBatch } from "./credit-notes";
import { fileInvoice, fileInvoiceBatch, type FilingConfig } from "./filing";
import type { StampKeyRecord } from "./key-vault";
import { saleRequestFor, type TaxSettings } from "./sale-request";
import { stampRecordedSale } from "./till-qr";
import { fakeCloud, memoryVault } from "./testing/fake-cloud";
import { stampKeyRecord } from "./testing/stamp-key-fixture";
import { DEVICE, invoiceRow, SHOP, zatcaShop } from "./testing/zatca-shop";
import { unitCodeOf } from "./unit-codes";

const INCLUSIVE: TaxSettings = { taxRatePercent: 15, taxInclusive: true };
const EXCLUSIVE: TaxSettings = { taxRatePercent: 15, taxInclusive: false };
const UNIT = "EGS1";

const item = (invoice: string, n: number, total: number, more: Row = {}): Row => ({
  uid: `${invoice}-item${n}`, invoice_uid: invoice, product_name: `item ${n}`, qty: 1, unit_price: total, total, created_at: `2024-05-01T10:00:0${n}.000Z`, ...more,
});

/** A sale of the given line totals at hour h of 1 May. */
const sale = (uid: string, hour: number, totals: readonly number[], more: Row = {}) => ({
  invoice: invoiceRow(uid, { sold_at: `2024-05-01T${String(hour).padStart(2, "0")}:00:00.000Z`, subtotal: totals.reduce((a, b) => a + b, 0), total: totals.reduce((a, b) => a + b, 0), ...more }),
  items: totals.map((t, i) => item(uid, i + 1, t)),
});

describe.skipIf(!(await replicaDoorsReady()))("filing invoices and credit notes", () => {
  let replicas: ReplicaDoors;
  let record: StampKeyRecord;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    record = await stampKeyRecord(UNIT);
  });
  afterAll(() => replicas.close());

  async function shop(sales: ReturnType<typeof sale>[], tables: Record<string, Row[]> = {}) {
    const db = await zatcaShop(replicas, {
      invoices: sales.map((s) => s.invoice),
      invoice_items: sales.flatMap((s) => s.items),
      store_settings: [{ uid: "vat", key: "store.tax_number", value: "300000000000003" }],
      ...tables,
    });
    const chain = await openChainStore(db, { tenantId: SHOP, deviceId: DEVICE });
    return { db, chain };
  }

  function config(db: StatementDriver, chain: ChainStore, cloud: ReturnType<typeof fakeCloud>, options: { tax?: TaxSettings; vault?: ReturnType<typeof memoryVault> } = {}): FilingConfig {
    return {
      db, tenantId: SHOP, egsUnitUid: UNIT, client: cloud, tax: options.tax ?? INCLUSIVE,
      ...(options.vault ? { stamping: { vault: options.vault, chain, client: cloud } } : {}),
    };
  }

  it("files an exclusive sale with the recorded VAT split over its lines, and refuses lines that disagree", async () => {
    // Two lines of 1.10 at 15 %: the cart records 33 of VAT; line by line it would be 17 + 17.
    const { db } = await shop([sale("x", 9, [110, 110], { tax_amount: 33, total: 253 }), sale("bad", 9, [110, 110], { tax_amount: 33, total: 260 })]);
    const request = await saleRequestFor(db, { tenantId: SHOP, egsUnitUid: UNIT, tax: EXCLUSIVE }, "x");
    expect(request.lines.map((l) => l.taxAmount.amount)).toEqual([17, 16]);
    expect(request.grossTotal.amount).toBe(253);
    await expect(saleRequestFor(db, { tenantId: SHOP, egsUnitUid: UNIT, tax: EXCLUSIVE }, "bad")).rejects.toThrow(
      "the lines total 253 but the sale recorded 260. Filing it would be rejected and would burn this till's counter value.",
    );
  });

  it("balances an inclusive sale with a discount as an allowance", async () => {
    const { db } = await shop([sale("d", 9, [1150, 999], { discount_amount: 149, total: 2000 })]);
    const request = await saleRequestFor(db, { tenantId: SHOP, egsUnitUid: UNIT, tax: INCLUSIVE }, "d");
    expect(request.allowance).toMatchObject({ amount: { amount: 130 }, taxAmount: { amount: 19 } });
    expect(request.grossTotal.amount).toBe(2000);
  });

  it("files and stamps a sale under the rule it was made under, after the shop changed its rule", async () => {
    // Sold on 1 May 2024 at 15 % inclusive; on 1 June the shop went to 5 % exclusive.
    const changed: TaxSettings = { taxRatePercent: 5, taxInclusive: false, earlier: [{ until: "2024-06-01T00:00:00.000Z", ratePercent: 15, inclusive: true }] };
    const { db, chain } = await shop([sale("d", 9, [1150, 999], { discount_amount: 149, total: 2000 }), sale("a", 10, [11500])]);
    const request = await saleRequestFor(db, { tenantId: SHOP, egsUnitUid: UNIT, tax: changed }, "d");
    expect(request.allowance).toMatchObject({ amount: { amount: 130 }, taxAmount: { amount: 19 } });
    expect(request.grossTotal.amount).toBe(2000);
    const tlv = Buffer.from((await stampRecordedSale({ db, chain, tenantId: SHOP, shopName: () => "متجر", tax: changed }, "a")).qr, "base64");
    expect(tlv.subarray(tlv.length - 15).toString("latin1")).toBe("\u0004\u0006115.00\u0005\u000515.00");
  });

  it("gives each Saudi sale a till QR in the device's chain, and no QR without a VAT number", async () => {
    const { db, chain } = await shop([sale("a", 9, [11500]), sale("b", 10, [2300])]);
    const scope = { db, chain, tenantId: SHOP, shopName: () => "متجر", tax: INCLUSIVE };
    const a = await stampRecordedSale(scope, "a");
    const b = await stampRecordedSale(scope, "b");
    expect([a.egsUnitUid, a.icv, b.icv, b.previousHash]).toEqual([DEVICE, 1, 2, a.invoiceHash]);
    const tlv = Buffer.from(a.qr, "base64");
    expect(tlv.subarray(tlv.length - 15).toString("latin1")).toBe("\u0004\u0006115.00\u0005\u000515.00");
    await db.run(`DELETE FROM "store_settings"`);
    await expect(stampRecordedSale(scope, "a")).rejects.toThrow(/seller VAT number is not configured/);
  });

  it("files a batch until the first deferred invoice: the third fails, two are filed", async () => {
    const { db, chain } = await shop([1, 2, 3, 4].map((n) => sale(`s${n}`, 8 + n, [1000])));
    const cloud = fakeCloud();
    cloud.failFor((uid) => uid === "s3");
    expect(await fileInvoiceBatch(config(db, chain, cloud))).toEqual({ attempted: 3, filed: 2, unfilable: 0, deferredReason: "the cloud could not be reached" });
    expect((await db.all(`SELECT "uid", "zatca_status" FROM "invoices" ORDER BY "uid"`)).map((r) => r.zatca_status)).toEqual(["reported", "reported", null, null]);
  });

  it("refuses a credit note for a return of an unfiled invoice until the invoice is filed", async () => {
    const returns = { returns: [{ uid: "r1", invoice_uid: "s1", return_number: "RAB12-240501-0001", reason: "defective", refund_method: "cash", total: 1000, currency: "SAR", created_at: "2024-05-01T12:00:00.000Z" }], return_items: [{ uid: "ri1", return_uid: "r1", invoice_item_uid: "s1-item1", qty: 1, amount: 1000 }] };
    const { db, chain } = await shop([sale("s1", 9, [1000])], returns);
    const cloud = fakeCloud();
    expect(await fileCreditNote(config(db, chain, cloud), "r1")).toEqual({
      kind: "deferred",
      reason: "invoice AB12-240501-s1 has not reached ZATCA (status null), so there is nothing for a credit note to correct. File the sale first; the credit note follows it on the same chain.",
    });
    await fileInvoice(config(db, chain, cloud), "s1");
    expect((await fileCreditNote(config(db, chain, cloud), "r1")).kind).toBe("filed");
    expect(cloud.issued.at(-1)).toMatchObject({ documentType: "creditNote", billingReferenceId: "AB12-240501-s1", reason: "بضاعة معيبة | Defective goods" });
    expect(await db.get(`SELECT "status", "icv" FROM "zatca_credit_notes" WHERE "return_uid" = 'r1'`)).toEqual({ status: "reported", icv: 2 });
  });

  it("holding its key, a till that sold offline files every sale once online, none deferred", async () => {
    const { db, chain } = await shop([1, 2, 3].map((n) => sale(`s${n}`, 8 + n, [1000 * n])));
    const scope = { db, chain, tenantId: SHOP, shopName: () => "متجر", tax: INCLUSIVE };
    for (const n of [1, 2, 3]) await stampRecordedSale(scope, `s${n}`);
    const vault = memoryVault();
    await vault.write(record);
    const cloud = fakeCloud();
    expect(await fileInvoiceBatch(config(db, chain, cloud, { vault }))).toEqual({ attempted: 3, filed: 3, unfilable: 0, deferredReason: null });
    expect(await fileInvoiceBatch(config(db, chain, cloud, { vault }))).toEqual({ attempted: 0, filed: 0, unfilable: 0, deferredReason: null });
  });

  const returnOf = (uid: string, invoice: string, hour: number) => ({
    returns: [{ uid, invoice_uid: invoice, return_number: `R-${uid}`, reason: "other", refund_method: "cash", total: 1000, currency: "SAR", created_at: `2024-05-01T${hour}:00:00.000Z` }],
    return_items: [{ uid: `${uid}-i`, return_uid: uid, invoice_item_uid: `${invoice}-item1`, qty: 1, amount: 1000 }],
  });

  it("signs a credit note on the till at the ICV after the cloud's last", async () => {
    const { db, chain } = await shop([1, 2].map((n) => sale(`s${n}`, 8 + n, [1000])), returnOf("r1", "s1", 12));
    for (const n of [1, 2]) await stampRecordedSale({ db, chain, tenantId: SHOP, shopName: () => "متجر", tax: INCLUSIVE }, `s${n}`);
    const vault = memoryVault();
    await vault.write(record);
    const cloud = fakeCloud();
    await fileInvoiceBatch(config(db, chain, cloud, { vault }));
    const outcome = await fileCreditNote(config(db, chain, cloud, { vault }), "r1");
    expect(outcome).toMatchObject({ kind: "stamped" });
    expect(cloud.numbered.map((n) => [n.by, n.icv])).toEqual([["cloud", 1], ["cloud", 2], ["till", 3]]);
    expect(await db.get(`SELECT "status", "icv" FROM "zatca_credit_notes" WHERE "return_uid" = 'r1'`)).toEqual({ status: "reported", icv: 3 });
  });

  it("files through the cloud a credit note whose signing failed at a reserved ICV the cloud has since used", async () => {
    const { db, chain } = await shop([1, 2, 3].map((n) => sale(`s${n}`, 8 + n, [1000])), returnOf("r1", "s1", 12));
    for (const n of [1, 2, 3]) await stampRecordedSale({ db, chain, tenantId: SHOP, shopName: () => "متجر", tax: INCLUSIVE }, `s${n}`);
    const vault = memoryVault();
    await vault.write(record);
    const cloud = fakeCloud();
    await fileInvoice(config(db, chain, cloud, { vault }), "s1");
    // A key that cannot sign: the credit note reserves ICV 2 and fails.
    const verifyOnly = (await crypto.subtle.generateKey({ name: "ECDSA", namedCurve: "P-256" }, false, ["sign", "verify"])).publicKey;
    await vault.write({ ...record, keys: { privateKey: verifyOnly, publicKey: verifyOnly } });
    expect((await fileCreditNote(config(db, chain, cloud, { vault }), "r1")).kind).toBe("deferred");
    expect(await chain.listUnsettledPositions(UNIT)).toMatchObject([{ invoiceUid: "r1", icv: 2 }]);
    await vault.write(record);
    await fileInvoice(config(db, chain, cloud, { vault }), "s2");
    await fileInvoice(config(db, chain, cloud, { vault }), "s3");
    expect((await fileCreditNote(config(db, chain, cloud, { vault }), "r1")).kind).toBe("filed");
    const icvs = cloud.numbered.map((n) => n.icv);
    expect(new Set(icvs).size).toBe(icvs.length);
    expect(await chain.readChainPosition("r1")).toMatchObject({ status: "burned" });
  });

  it("files partly and fully returned sales like completed ones, and only a voided sale is unfilable", async () => {
    const statuses = ["completed", "partially_returned", "fully_returned", "voided"];
    const { db, chain } = await shop(statuses.map((status, n) => sale(status, 9 + n, [1000], { status })));
    const waiting = await getComplianceStatus(db, { tenantId: SHOP, deviceId: DEVICE, egsUnitUid: UNIT }, new Date("2024-05-01T20:00:00.000Z"));
    expect(waiting).toMatchObject({ unstamped: { count: 3, oldestAt: "2024-05-01T09:00:00.000Z" }, pendingCount: 3 });
    const cloud = fakeCloud();
    expect(await fileInvoiceBatch(config(db, chain, cloud))).toEqual({ attempted: 3, filed: 3, unfilable: 0, deferredReason: null });
    expect(cloud.issued.map((r) => [r.invoiceUid, r.grossTotal.amount])).toEqual([["completed", 1000], ["partially_returned", 1000], ["fully_returned", 1000]]);
    expect(await fileInvoice(config(db, chain, cloud), "voided")).toEqual({ kind: "unfilable", reason: "invoice voided is 'voided', not completed; a voided sale was never issued" });
  });

  it("counts what waits and how long is left before the deadline", async () => {
    const { db, chain } = await shop([sale("old", 0, [1000]), sale("new", 9, [1000])]);
    await stampRecordedSale({ db, chain, tenantId: SHOP, shopName: () => "متجر", tax: INCLUSIVE }, "old");
    const status = await getComplianceStatus(db, { tenantId: SHOP, deviceId: DEVICE, egsUnitUid: UNIT }, new Date("2024-05-01T21:00:00.000Z"));
    expect(status).toMatchObject({ unreported: { count: 1 }, unstamped: { count: 1 }, pendingCount: 2, oldestPendingAt: "2024-05-01T00:00:00.000Z", hoursRemaining: 3, severity: "due_soon" });
  });
});

describe("deadline and unit codes", () => {
  it.each([
    [null, null, "clear"],
    ["2024-05-01T00:00:00.000Z", 24, "pending"],
    ["2024-04-30T03:00:00.000Z", 3, "due_soon"],
    ["2024-04-30T00:00:00.000Z", 0, "overdue"],
  ])("oldest %s: %s hours left, %s", (oldest, hours, severity) => {
    expect(deadlineOf(oldest, new Date("2024-05-01T00:00:00.000Z"))).toEqual({ hoursRemaining: hours, severity });
  });

  it.each([
    ["كرتونة", "BX"], ["صندوق", "BX"], ["CTN", "BX"], ["عبوة", "PCE"], ["Packet", "PCE"], ["مل", "MLT"], ["ML", "MLT"],
    ["كيلو", "KGM"], ["kg", "KGM"], ["جرام", "GRM"], ["لتر", "LTR"], ["متر", "MTR"], ["قطعة", "PCE"], ["شيء آخر", "PCE"], ["كـرتـونـة", "BX"],
  ])("reads the unit %s as %s", (name, code) => {
    expect(unitCodeOf(name)).toBe(code);
  });
});
