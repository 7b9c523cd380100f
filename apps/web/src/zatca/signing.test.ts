import { createHash } from "node:crypto";
import { beforeAll, describe, expect, it } from "vitest";
import { decodeBase64, encodeBase64 } from "./base64";
import { readCertificate } from "./certificate";
import { invoiceUuid } from "./invoice-uuid";
import { buildInvoiceModel } from "./invoice-model";
import { signInvoice } from "./signing";
import { decodeQr } from "./tlv";
import { creditNoteRequest, request, standardRequest } from "./testing/requests";
import { invoiceGrammar } from "./testing/invoice-schema";
import {
  importStampKey, makeStampKey, opensslPublicKeyDer, opensslVerify, testSupplier, xmllintC14n, xmllintRelaxNg, type StampKeyFixture,
} from "./testing/stamp-key-fixture";

const SEED_PIH = "NWZlY2ViNjZmZmM4NmYzOGQ5NTI3ODZjNmQ2OTZjNzljMmRiYzIzOWRkNGU5MWI0NjcyOWQ3M2EyN2ZiNTdlOQ==";

let key: StampKeyFixture;
let privateKey: CryptoKey;
beforeAll(async () => {
  key = makeStampKey();
  privateKey = await importStampKey(key);
});

const between = (xml: string, tag: string) => new RegExp(`<${tag}[^>]*>([^<]*)</${tag}>`).exec(xml)?.[1] ?? "";

/** The three unsigned subtrees cut out of the text by pattern, apart from the parser the till uses. */
const withoutUnsigned = (xml: string) =>
  xml
    .replace(/<ext:UBLExtensions>[\s\S]*<\/ext:UBLExtensions>/, "")
    .replace(/<cac:Signature>[\s\S]*?<\/cac:Signature>/, "")
    .replace(/<cac:AdditionalDocumentReference>\s*<cbc:ID>QR<\/cbc:ID>[\s\S]*?<\/cac:AdditionalDocumentReference>/, "");

describe("a stamped document, checked by outside tools", () => {
  it.each([
    ["simplified invoice", request, true],
    ["standard invoice", standardRequest, false],
    ["credit note", creditNoteRequest, true],
  ])("%s", async (_name, make, simplified) => {
    const r = make();
    const model = buildInvoiceModel(r, testSupplier, { uuid: await invoiceUuid("T1", r.invoiceUid), icv: 7, previousHash: SEED_PIH });
    const signed = await signInvoice(model, { privateKey, certificates: [key.certificateBase64] }, new Date("2024-05-01T10:00:05Z"));
    const xml = signed.xml;

    expect(xmllintRelaxNg(key.dir, invoiceGrammar, xml)).toMatch(/validates/);

    const canonical = xmllintC14n(key.dir, withoutUnsigned(xml));
    const digest = createHash("sha256").update(canonical).digest();
    expect(between(xml, "ds:DigestValue")).toBe(digest.toString("base64"));
    expect(signed.invoiceHash).toBe(digest.toString("base64"));

    expect(between(xml, "ds:SignatureValue")).toBe(signed.signature);
    expect(opensslVerify(key, digest, signed.signature)).toBe("Verified OK");

    expect(between(xml, "ds:X509SerialNumber")).toBe(BigInt(`0x${key.opensslSerialHex}`).toString(10));
    expect(between(xml, "ds:X509IssuerName")).toBe(key.opensslIssuer.split(",").join(", "));
    const properties = /<xades:SignedProperties[\s\S]*<\/xades:SignedProperties>/.exec(xml)![0];
    const propertiesDigest = Buffer.from(createHash("sha256").update(properties).digest("hex")).toString("base64");
    expect(xml).toContain(`<ds:DigestValue>${propertiesDigest}</ds:DigestValue>`);
    const certificateDigest = Buffer.from(createHash("sha256").update(key.certificateBase64).digest("hex")).toString("base64");
    expect(xml).toContain(`<ds:DigestValue xmlns:ds="http://www.w3.org/2000/09/xmldsig#">${certificateDigest}</ds:DigestValue>`);

    const qr = /<cbc:ID>QR<\/cbc:ID>\s*<cac:Attachment>\s*<cbc:EmbeddedDocumentBinaryObject mimeCode="text\/plain">([^<]*)</.exec(xml)?.[1];
    expect(qr).toBe(signed.qr);
    const { entries, problems } = decodeQr(signed.qr);
    expect(problems).toEqual([]);
    expect(entries.map((e) => e.tag)).toEqual(simplified ? [1, 2, 3, 4, 5, 6, 7, 8, 9] : [1, 2, 3, 4, 5, 6, 7, 8]);
    const value = (tag: number) => entries.find((e) => e.tag === tag)!.value;
    expect(Buffer.from(value(6)).toString()).toBe(between(xml, "ds:DigestValue"));
    expect(Buffer.from(value(7)).toString()).toBe(signed.signature);
    expect(encodeBase64(value(8))).toBe(encodeBase64(opensslPublicKeyDer(key)));
    if (simplified) expect(encodeBase64(value(9))).toBe(encodeBase64(readCertificate(decodeBase64(key.certificateBase64)).signature));
    expect(Buffer.from(value(3)).toString()).toBe("2024-05-01T13:00:00");
  });
});
