// What the signature block needs of the stamp certificate: serial, issuer text, the public key info
// and the certificate's own signature (which the simplified QR carries).
import { decodeBase64 } from "./base64";
import { children, expectTag, objectIdentifier, readDer, type DerNode } from "./der";
import { ZatcaError } from "./zatca-error";

export interface CertificateFacts {
  readonly serialNumber: string;
  readonly issuerName: string;
  readonly publicKeyInfo: Uint8Array;
  readonly signature: Uint8Array;
}

const NAMES: Record<string, string> = {
  "2.5.4.3": "CN", "2.5.4.4": "SN", "2.5.4.5": "serialNumber", "2.5.4.6": "C", "2.5.4.7": "L", "2.5.4.8": "ST",
  "2.5.4.9": "street", "2.5.4.10": "O", "2.5.4.11": "OU", "2.5.4.12": "title", "2.5.4.15": "businessCategory",
  "2.5.4.17": "postalCode", "2.5.4.26": "registeredAddress", "2.5.4.42": "GN", "2.5.4.97": "organizationIdentifier",
  "0.9.2342.19200300.100.1.25": "DC", "0.9.2342.19200300.100.1.1": "UID", "1.2.840.113549.1.9.1": "emailAddress",
};

function stringValue(node: DerNode): string {
  switch (node.tag) {
    case 0x1e: {
      let out = "";
      for (let i = 0; i + 1 < node.content.length; i += 2) out += String.fromCharCode((node.content[i]! << 8) | node.content[i + 1]!);
      return out;
    }
    case 0x0c: return new TextDecoder("utf-8", { fatal: false }).decode(node.content);
    default: return String.fromCharCode(...node.content);
  }
}

function nameText(name: DerNode): string {
  const relativeNames = children(expectTag(name, 0x30, "a distinguished name")).map((rdn) =>
    children(expectTag(rdn, 0x31, "a relative distinguished name")).map((pair) => {
      const [type, value] = children(expectTag(pair, 0x30, "an attribute"));
      const oid = objectIdentifier(expectTag(type, 0x06, "an attribute type").content);
      if (!value) throw new ZatcaError("CERTIFICATE_INVALID", "DER: attribute without a value");
      return `${NAMES[oid] ?? oid}=${stringValue(value)}`;
    }).join(", "),
  );
  return relativeNames.reverse().join(", ");
}

function decimal(content: Uint8Array): string {
  let n = 0n;
  for (const byte of content) n = n * 256n + BigInt(byte);
  return n.toString(10);
}

export function readCertificate(der: Uint8Array): CertificateFacts {
  const top = children(expectTag(readDer(der), 0x30, "a certificate SEQUENCE"));
  if (top.length !== 3) throw new ZatcaError("CERTIFICATE_INVALID", `DER: a certificate has 3 elements, got ${top.length}`);
  const tbs = children(expectTag(top[0], 0x30, "the to-be-signed SEQUENCE"));
  const fields = tbs[0]?.tag === 0xa0 ? tbs.slice(1) : tbs;
  const serial = expectTag(fields[0], 0x02, "the serial number");
  const issuer = fields[2];
  const publicKeyInfo = expectTag(fields[5], 0x30, "the subject public key info");
  const signature = expectTag(top[2], 0x03, "the signature BIT STRING");
  if (signature.content[0] !== 0) throw new ZatcaError("CERTIFICATE_INVALID", "DER: the signature BIT STRING has unused bits");
  return {
    serialNumber: decimal(serial.content),
    issuerName: nameText(expectTag(issuer, 0x30, "the issuer name")),
    publicKeyInfo: publicKeyInfo.der,
    signature: signature.content.subarray(1),
  };
}

/** The base64 body between the PEM certificate markers. */
export function pemBody(pem: string): string {
  const match = /-----BEGIN CERTIFICATE-----([\s\S]*?)-----END CERTIFICATE-----/.exec(pem);
  const body = match?.[1]?.replace(/\s+/g, "") ?? "";
  if (body === "") throw new ZatcaError("CERTIFICATE_INVALID", "expected a PEM certificate with a base64 body between BEGIN/END CERTIFICATE lines");
  decodeBase64(body);
  return body;
}
