// A P-256 stamp key and its certificate from a throwaway test CA, made by openssl, and the
// openssl and xmllint calls that check what the till signs.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { decodeBase64 } from "../base64";
import { pemBody } from "../certificate";
import type { StampKeyRecord } from "../key-vault";
import type { Supplier } from "../supplier";

export interface StampKeyFixture {
  readonly dir: string;
  readonly privateKeyPkcs8: Uint8Array;
  readonly certificatePem: string;
  readonly certificateBase64: string;
  readonly certificatePath: string;
  /** The serial as openssl writes it (hex) and the issuer in RFC 2253 form. */
  readonly opensslSerialHex: string;
  readonly opensslIssuer: string;
}

const openssl = (dir: string, ...args: string[]) => execFileSync("openssl", args, { cwd: dir, encoding: "utf8" });

export function makeStampKey(): StampKeyFixture {
  const dir = mkdtempSync(join(tmpdir(), "wendrilo-stamp-"));
  openssl(dir, "ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "ca.key");
  openssl(dir, "req", "-new", "-x509", "-key", "ca.key", "-subj", "/C=SA/O=Wendrilo Test/OU=Stamping/CN=Wendrilo Test CA", "-days", "30", "-out", "ca.pem");
  openssl(dir, "ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "egs.key");
  openssl(dir, "pkcs8", "-topk8", "-nocrypt", "-in", "egs.key", "-outform", "DER", "-out", "egs.p8");
  openssl(dir, "req", "-new", "-key", "egs.key", "-subj", "/C=SA/O=Test Shop/CN=EGS1-886431145", "-out", "egs.csr");
  openssl(dir, "x509", "-req", "-in", "egs.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "0x1f4a9b77c3", "-days", "30", "-out", "egs.pem");
  const certificatePem = readFileSync(join(dir, "egs.pem"), "utf8");
  return {
    dir,
    privateKeyPkcs8: new Uint8Array(readFileSync(join(dir, "egs.p8"))),
    certificatePem,
    certificateBase64: pemBody(certificatePem),
    certificatePath: join(dir, "egs.pem"),
    opensslSerialHex: openssl(dir, "x509", "-in", "egs.pem", "-noout", "-serial").trim().replace(/^serial=/, ""),
    opensslIssuer: openssl(dir, "x509", "-in", "egs.pem", "-noout", "-issuer", "-nameopt", "RFC2253").trim().replace(/^issuer=/, ""),
  };
}

export const importStampKey = (fixture: StampKeyFixture, extractable = false) =>
  crypto.subtle.importKey("pkcs8", fixture.privateKeyPkcs8 as BufferSource, { name: "ECDSA", namedCurve: "P-256" }, extractable, ["sign"]);

/** "Verified OK" when openssl finds the DER signature good over the bytes with the certificate's key. */
export function opensslVerify(fixture: StampKeyFixture, signed: Uint8Array, signatureBase64: string): string {
  writeFileSync(join(fixture.dir, "signed.bin"), signed);
  writeFileSync(join(fixture.dir, "signature.der"), decodeBase64(signatureBase64));
  openssl(fixture.dir, "x509", "-in", "egs.pem", "-noout", "-pubkey", "-out", "egs.pub");
  return openssl(fixture.dir, "dgst", "-sha256", "-verify", "egs.pub", "-signature", "signature.der", "signed.bin").trim();
}

export function opensslPublicKeyDer(fixture: StampKeyFixture): Uint8Array {
  openssl(fixture.dir, "x509", "-in", "egs.pem", "-noout", "-pubkey", "-out", "egs.pub");
  openssl(fixture.dir, "pkey", "-pubin", "-in", "egs.pub", "-outform", "DER", "-out", "egs.pub.der");
  return new Uint8Array(readFileSync(join(fixture.dir, "egs.pub.der")));
}

/** xmllint's inclusive canonical form of a document text. */
export function xmllintC14n(dir: string, xml: string): Buffer {
  writeFileSync(join(dir, "doc.xml"), xml);
  return execFileSync("xmllint", ["--c14n", join(dir, "doc.xml")]);
}

/** What libxml2 says reading the text as an XML 1.0 document: "parses", or its errors. */
export function xmllintParses(dir: string, xml: string): string {
  writeFileSync(join(dir, "doc.xml"), xml);
  try {
    execFileSync("xmllint", ["--noout", join(dir, "doc.xml")], { stdio: ["ignore", "pipe", "pipe"] });
    return "parses";
  } catch (error) {
    return String((error as { stderr?: Buffer }).stderr ?? error);
  }
}

export function xmllintRelaxNg(dir: string, schema: string, xml: string): string {
  writeFileSync(join(dir, "schema.rng"), schema);
  writeFileSync(join(dir, "doc.xml"), xml);
  try {
    return execFileSync("xmllint", ["--noout", "--relaxng", join(dir, "schema.rng"), join(dir, "doc.xml")], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }) || "validates";
  } catch (error) {
    return String((error as { stderr?: string }).stderr ?? error);
  }
}

export const testSupplier: Supplier = {
  registrationName: "متجر الاختبار | Test Shop",
  vatNumber: "300000000000003",
  identification: { schemeId: "CRN", id: "1010010000" },
  address: {
    streetName: "King Fahd Road",
    buildingNumber: "1234",
    citySubdivisionName: "Al Olaya",
    cityName: "Riyadh",
    postalZone: "12211",
    countryCode: "SA",
  },
};

/** A vault record of a fresh key and certificate for the unit, with the test seller. */
export async function stampKeyRecord(egsUnitUid: string): Promise<StampKeyRecord> {
  const key = makeStampKey();
  const privateKey = await importStampKey(key);
  return { egsUnitUid, keys: { privateKey, publicKey: privateKey }, csr: null, certificate: key.certificateBase64, supplier: testSupplier, invoiceTypes: ["0100"], createdAt: "2024-05-01T00:00:00Z" };
}
