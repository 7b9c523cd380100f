import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createShopRepository } from "../local-db/repository/shop-repository";
import { cashSale, saleLine } from "../local-db/testing/sale-fixture";
import { insertRows } from "../local-db/testing/shop-fixture";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { openChainStore, seedPreviousHash } from "./chain-store";
import { fileCreditNote } from "./credit-notes";
import { fileInvoice, type FilingConfig } from "./filing";
import { invoiceHash } from "./invoice-hash";
import { fakeCloud, memoryVault } from "./testing/fake-cloud";
import { stampKeyRecord, xmllintParses } from "./testing/stamp-key-fixture";
import { DEVICE, SHOP, zatcaShop } from "./testing/zatca-shop";

// One character of each class XML 1.0 forbids, as a scanner, a paste or a synced row can bring it.
const FORBIDDEN = [
  ["NUL", "\u0000"],
  ["U+0001", "\u0001"],
  ["backspace", "\u0008"],
  ["vertical tab", "\u000B"],
  ["form feed", "\u000C"],
  ["U+000E", "\u000E"],
  ["U+001F", "\u001F"],
  ["U+FFFE", "\uFFFE"],
  ["U+FFFF", "\uFFFF"],
  ["a lone high surrogate", "\uD83D"],
  ["a lone low surrogate", "\uDE00"],
] as const;

const dir = mkdtempSync(join(tmpdir(), "wendrilo-xml-text-"));
const decoded = (base64: string) => Buffer.from(base64, "base64").toString("utf8");

describe.skipIf(!(await replicaDoorsReady()))("texts that go into the e-invoice", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  it("records, files and hashes a sale per forbidden character: every document parses with libxml2 and the chain runs on", async () => {
    const db = await zatcaShop(replicas, { store_settings: [{ uid: "vat", key: "store.tax_number", value: "300000000000003" }] });
    const chain = await openChainStore(db, { tenantId: SHOP, deviceId: DEVICE });
    const vault = memoryVault();
    await vault.write(await stampKeyRecord("EGS1"));
    const cloud = fakeCloud();
    const config: FilingConfig = { db, tenantId: SHOP, egsUnitUid: "EGS1", client: cloud, tax: { taxRatePercent: 15, taxInclusive: true }, stamping: { vault, chain, client: cloud } };
    const repo = createShopRepository(db, { tenantId: SHOP, deviceId: DEVICE });

    const sales: string[] = [];
    for (const [i, [, c]] of FORBIDDEN.entries()) {
      // A statement argument cannot carry a lone surrogate to the shop database; those come in with the buyer.
      const held = /[\uD800-\uDFFF]/.test(c) ? "" : c;
      const line = saleLine({ qty: 1, unitPrice: 1150, productName: `قهوة${held}عربية`, modifiersText: `سكر${held}`, uid: `line-${i}` });
      const { invoiceUid } = await repo.recordSale(cashSale([line], { soldAt: `2024-05-01T10:${String(i).padStart(2, "0")}:00.000Z` }));
      const buyer = {
        name: `شركة${c}المشتري`,
        vatNumber: "311111111111113",
        address: { streetName: `Olaya${c}`, buildingNumber: "7788", citySubdivisionName: "Sulaimania", cityName: `Riyadh${c}`, postalZone: "12245", countryCode: "SA" },
      };
      expect(await fileInvoice(config, invoiceUid, buyer), FORBIDDEN[i]![0]).toMatchObject({ kind: "stamped" });
      sales.push(invoiceUid);
    }
    // A return of the last sale: its credit note carries the same names and follows on the chain.
    await insertRows(db, SHOP, "returns", [{ uid: "ret", invoice_uid: sales.at(-1), return_number: "R-1", reason: "defective", refund_method: "cash", total: 1150, currency: "SAR", created_at: "2024-05-01T11:00:00.000Z" }]);
    await insertRows(db, SHOP, "return_items", [{ uid: "ret-a", return_uid: "ret", invoice_item_uid: "line-10", qty: 1, amount: 1150 }]);
    expect(await fileCreditNote(config, "ret")).toMatchObject({ kind: "stamped" });

    let previous = await seedPreviousHash();
    for (const [i, submission] of cloud.submitted.entries()) {
      const xml = decoded(submission.signedXmlBase64);
      const label = FORBIDDEN[i]?.[0] ?? "credit note";
      expect(xmllintParses(dir, xml), label).toBe("parses");
      expect(xml, label).toContain("<cbc:Name>قهوةعربية (سكر)</cbc:Name>");
      expect(xml, label).toContain("<cbc:RegistrationName>شركةالمشتري</cbc:RegistrationName>");
      expect(xml, label).toContain("<cbc:StreetName>Olaya</cbc:StreetName>");
      expect((await invoiceHash(xml)).base64, label).toBe(submission.invoiceHash);
      expect([submission.icv, submission.previousInvoiceHash], label).toEqual([i + 1, previous]);
      previous = submission.invoiceHash;
    }
    expect(cloud.submitted.map((s) => s.invoiceUid)).toEqual([...sales, "ret"]);
    expect(await chain.getChainState("EGS1")).toMatchObject({ issuedIcv: FORBIDDEN.length + 1, committedIcv: FORBIDDEN.length + 1, lastInvoiceHash: previous });
    expect(await chain.listUnsettledPositions("EGS1")).toEqual([]);
  }, 60_000);
});

describe("the hash step reads a document as XML 1.0 does", () => {
  const document = (body: string) => `<?xml version="1.0" encoding="UTF-8"?>\n<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2">${body}</Invoice>`;

  it.each([
    ["a literal U+0001 in text", "<Note>a\u0001b</Note>", /offset \d+ holds U\+0001/],
    ["a reference to U+0001", "<Note>a&#1;b</Note>", /the text of <Note> holds U\+0001/],
    ["a reference to NUL in hex", "<Note>&#x0;</Note>", /holds U\+0000/],
    ["a reference to U+FFFE in an attribute", '<Note languageID="&#xFFFE;">a</Note>', /attribute languageID of <Note> holds U\+FFFE/],
    ["a literal U+FFFF", "<Note>\uFFFF</Note>", /holds U\+FFFF/],
    ["a literal form feed in a comment", "<!--\u000C--><Note>a</Note>", /holds U\+000C/],
    ["a reference to a lone surrogate", "<Note>&#xD800;</Note>", /holds U\+D800/],
  ])("refuses %s, as libxml2 does", async (_label, body, message) => {
    const xml = document(body);
    expect(xmllintParses(dir, xml)).not.toBe("parses");
    await expect(invoiceHash(xml)).rejects.toMatchObject({ code: "XML_PARSE_FAILED", message: expect.stringMatching(message) });
  });

  it("refuses a lone surrogate, which no UTF-8 file can even hold", async () => {
    await expect(invoiceHash(document("<Note>a\uDC00</Note>"))).rejects.toMatchObject({ code: "XML_PARSE_FAILED", message: expect.stringMatching(/holds U\+DC00/) });
  });

  it("hashes the characters XML 1.0 allows: tab, line breaks, a paired surrogate and their references", async () => {
    const xml = document('<Note languageID="&#x9;&#xA;">a\tb\r\nc 😀 &#x1F600; &#xD;</Note>');
    expect(xmllintParses(dir, xml)).toBe("parses");
    await expect(invoiceHash(xml)).resolves.toMatchObject({ base64: expect.any(String) });
  });
});
