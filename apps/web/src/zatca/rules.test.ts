import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { decimalText, taxOf } from "./amounts";
import { decodeBase64, encodeBase64, hexDigestBase64, utf8 } from "./base64";
import { readCertificate } from "./certificate";
import { hashedForm } from "./invoice-hash";
import { buildInvoiceModel } from "./invoice-model";
import { invoiceUuid } from "./invoice-uuid";
import { qrProblems } from "./printable-qr";
import { qrText } from "./tlv";
import { request } from "./testing/requests";
import { testSupplier } from "./testing/stamp-key-fixture";
import { ZatcaError } from "./zatca-error";

const code = (f: () => unknown) => {
  try {
    f();
    return "passed";
  } catch (error) {
    return error instanceof ZatcaError ? error.code : String(error);
  }
};

describe("document rules", () => {
  it("derives the UUID as Python's uuid5 does", async () => {
    const names = [["T1", "01HZX0INV0000000000000001"], ["shop-ع", "x"]] as const;
    const script = "import sys,uuid\nfor n in sys.argv[1:]: print(uuid.uuid5(uuid.UUID('6f9c1a72-3d5b-4f18-9a4e-2c7b8d0e5f31'), n))";
    const python = execFileSync("python3", ["-c", script, ...names.map(([t, i]) => `${t}:${i}`)], { encoding: "utf8" }).trim().split("\n");
    expect(await Promise.all(names.map(([t, i]) => invoiceUuid(t, i)))).toEqual(python);
  });

  it("seeds a chain with base64 of the hex SHA-256 of '0'", async () => {
    expect(await hexDigestBase64(utf8("0"))).toBe("NWZlY2ViNjZmZmM4NmYzOGQ5NTI3ODZjNmQ2OTZjNzljMmRiYzIzOWRkNGU5MWI0NjcyOWQ3M2EyN2ZiNTdlOQ==");
  });

  it.each([[3, 0], [10, 2], [10000, 1500], [-10, -1]])("taxes a subtotal of %i at 15.00 as %i", (taxable, tax) => {
    expect(taxOf(taxable, "15.00")).toBe(tax);
  });

  it.each([[1234, "12.34"], [-5, "-0.05"], [0, "0.00"], [100, "1.00"]])("writes %i minor units as %s", (minor, text) => {
    expect(decimalText(minor)).toBe(text);
  });

  it.each([
    [127, "passed"],
    [130, "TLV_VALUE_TOO_LONG"],
  ])("takes a seller name of %i Arabic letters: %s", (letters, outcome) => {
    expect(code(() => qrText([{ tag: 1, value: "ع".repeat(letters) }]))).toBe(outcome);
  });

  it("refuses a tag outside a byte and a QR over its limit", () => {
    expect(code(() => qrText([{ tag: 256, value: "x" }]))).toBe("TLV_TAG_OUT_OF_RANGE");
    expect(code(() => qrText([{ tag: 1, value: "x".repeat(200) }], 100))).toBe("QR_TOO_LONG");
  });

  it.each([
    ["", "base64 length is not a multiple of 4", "abc"],
    ["", "invalid base64 character *", "ab*="],
  ])("%srefuses base64 %s", (_, message, text) => {
    expect(() => decodeBase64(text)).toThrow(message);
  });

  it("round-trips base64 against the platform's own", () => {
    for (const length of [0, 1, 2, 3, 31, 32, 33]) {
      const bytes = Uint8Array.from({ length }, (_, i) => (i * 37 + 11) & 255);
      expect(encodeBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
      expect([...decodeBase64(Buffer.from(bytes).toString("base64").replace(/(.{4})/g, "$1\n"))]).toEqual([...bytes]);
    }
  });

  it("refuses an xml:* attribute anywhere before hashing", () => {
    const xml = `<?xml version="1.0" encoding="UTF-8"?>\n<Invoice xmlns="urn:x"><a><b xml:lang="ar">x</b></a></Invoice>`;
    expect(() => hashedForm(xml)).toThrow(/<b> carries xml:lang/);
  });

  it.each([
    ["<Invoice><a></Invoice>", "XML_PARSE_FAILED"],
    ["not xml at all", "XML_PARSE_FAILED"],
  ])("refuses the text %j", (xml, expected) => {
    expect(code(() => hashedForm(xml))).toBe(expected);
  });

  it("signs totals off by rounding but refuses p + 1 minor units", () => {
    // Two lines at 15 %: p = ceil((2 × 1.15 + 1) / 2) + 1 = 3.
    const off = (d: number) => () => {
      const r = request();
      buildInvoiceModel({ ...r, grossTotal: { ...r.grossTotal, amount: r.grossTotal.amount + d } }, testSupplier, { uuid: "u", icv: 1, previousHash: "p" });
    };
    expect(code(off(3))).toBe("passed");
    expect(code(off(4))).toBe("INVOICE_INVALID");
    expect(code(off(-4))).toBe("INVOICE_INVALID");
    expect(code(() => buildInvoiceModel(request(), testSupplier, { uuid: "u", icv: 0, previousHash: "p" }))).toBe("CHAIN_ICV_INVALID");
  });

  it("fails a five-tag QR of 520 characters as unprintable, though the encoder allows it", () => {
    const qr = qrText([
      { tag: 1, value: "x".repeat(250) },
      { tag: 2, value: "300000000000003" },
      { tag: 3, value: "2024-05-01T10:00:00Z" },
      { tag: 4, value: "100.00" },
      { tag: 5, value: "x".repeat(89) },
    ]);
    expect(qr.length).toBe(520);
    expect(qrProblems(qr)).toEqual(["payload is 520 characters, over the 500 limit for a Phase 1 QR"]);
  });

  it.each([
    ["not base64", "!!!!", ["QR payload is not valid base64"]],
    ["a truncated entry", encodeBase64(Uint8Array.from([1, 5, 65])), ["tag 1 declares 5 bytes but only 1 remain", "missing required tag 2", "missing required tag 3", "missing required tag 4", "missing required tag 5", "tag 1 declares 5 bytes but carries 1"]],
    ["an empty tag", encodeBase64(Uint8Array.from([1, 0, 2, 1, 65, 3, 1, 65, 4, 1, 65, 5, 1, 65])), ["tag 1 is empty"]],
    ["a lone header byte", encodeBase64(Uint8Array.from([1, 1, 65, 2, 1, 65, 3, 1, 65, 4, 1, 65, 5, 1, 65, 9])), ["truncated TLV header at byte 15"]],
  ])("names what is wrong with %s", (_name, qr, problems) => {
    expect(qrProblems(qr)).toEqual(problems);
  });

  it.each([
    [Uint8Array.from([0x30]), "DER: truncated header"],
    [Uint8Array.from([0x30, 0x80, 0, 0]), "DER: indefinite length is not valid DER"],
    [Uint8Array.from([0x30, 0x85, 1, 1, 1, 1, 1]), "DER: length uses 5 bytes, more than 4"],
    [Uint8Array.from([0x30, 0x84, 0xff, 0xff, 0xff, 0xff]), "DER: truncated value"],
    [Uint8Array.from([0x30, 0x02, 0x05, 0x00]), "DER: a certificate has 3 elements, got 1"],
  ])("refuses a damaged certificate %#", (der, message) => {
    expect(() => readCertificate(der)).toThrow(message);
  });
});
