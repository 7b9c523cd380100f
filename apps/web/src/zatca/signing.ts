// Signing a document: hash the unsigned form, sign the hash with the stamp key, build the XAdES block
// and the QR, render again with both, and make sure the hash did not move.
import { decimalText } from "./amounts";
import { decodeBase64, encodeBase64, hexDigestBase64, utf8 } from "./base64";
import { readCertificate } from "./certificate";
import { rawSignatureToDer } from "./ecdsa-der";
import { invoiceHash } from "./invoice-hash";
import type { InvoiceModel } from "./invoice-model";
import { emptyExtensions, renderInvoice } from "./invoice-xml";
import { ALGORITHM, NS, XADES_URI } from "./namespaces";
import { qrText } from "./tlv";
import { el, parent, renderElement, type XmlElement } from "./xml-tree";
import { ZatcaError } from "./zatca-error";

export interface Signer {
  readonly privateKey: CryptoKey;
  /** base64 DER of the stamp certificate first, then any chain certificates. */
  readonly certificates: readonly string[];
}

export interface SignedInvoice {
  readonly xml: string;
  readonly invoiceHash: string;
  readonly signature: string;
  readonly qr: string;
  readonly signedPropertiesDigest: string;
  readonly certificateDigest: string;
}

/** Depth of the signed properties in the document; their digest is over that exact rendering. */
const SIGNED_PROPERTIES_DEPTH = 9;

const dsAttr = ["xmlns:ds", NS.ds] as const;

function signedProperties(signingTime: string, certificateDigest: string, issuer: string, serial: string): XmlElement {
  return parent(
    "xades:SignedProperties",
    [
      parent("xades:SignedSignatureProperties", [
        el("xades:SigningTime", signingTime),
        parent("xades:SigningCertificate", [
          parent("xades:Cert", [
            parent("xades:CertDigest", [
              el("ds:DigestMethod", "", [dsAttr, ["Algorithm", ALGORITHM.sha256]]),
              el("ds:DigestValue", certificateDigest, [dsAttr]),
            ]),
            parent("xades:IssuerSerial", [el("ds:X509IssuerName", issuer, [dsAttr]), el("ds:X509SerialNumber", serial, [dsAttr])]),
          ]),
        ]),
      ]),
    ],
    [
      ["xmlns:xades", NS.xades],
      ["Id", "xadesSignedProperties"],
    ],
  );
}

function extensionsElement(args: { hash: string; propertiesDigest: string; signature: string; certificates: readonly string[]; properties: XmlElement }): XmlElement {
  const transform = (xpath: string) => parent("ds:Transform", [el("ds:XPath", xpath)], [["Algorithm", ALGORITHM.xpath]]);
  return parent("ext:UBLExtensions", [
    parent("ext:UBLExtension", [
      el("ext:ExtensionURI", XADES_URI),
      parent("ext:ExtensionContent", [
        parent(
          "sig:UBLDocumentSignatures",
          [
            parent("sac:SignatureInformation", [
              el("cbc:ID", "urn:oasis:names:specification:ubl:signature:1"),
              el("sbc:ReferencedSignatureID", "urn:oasis:names:specification:ubl:signature:Invoice"),
              parent(
                "ds:Signature",
                [
                  parent("ds:SignedInfo", [
                    el("ds:CanonicalizationMethod", "", [["Algorithm", ALGORITHM.c14n11]]),
                    el("ds:SignatureMethod", "", [["Algorithm", ALGORITHM.ecdsaSha256]]),
                    parent(
                      "ds:Reference",
                      [
                        parent("ds:Transforms", [
                          transform("not(//ancestor-or-self::ext:UBLExtensions)"),
                          transform("not(//ancestor-or-self::cac:Signature)"),
                          transform("not(//ancestor-or-self::cac:AdditionalDocumentReference[cbc:ID='QR'])"),
                          el("ds:Transform", "", [["Algorithm", ALGORITHM.c14n11]]),
                        ]),
                        el("ds:DigestMethod", "", [["Algorithm", ALGORITHM.sha256]]),
                        el("ds:DigestValue", args.hash),
                      ],
                      [
                        ["Id", "invoiceSignedData"],
                        ["URI", ""],
                      ],
                    ),
                    parent(
                      "ds:Reference",
                      [el("ds:DigestMethod", "", [["Algorithm", ALGORITHM.sha256]]), el("ds:DigestValue", args.propertiesDigest)],
                      [
                        ["Type", ALGORITHM.signatureProperties],
                        ["URI", "#xadesSignedProperties"],
                      ],
                    ),
                  ]),
                  el("ds:SignatureValue", args.signature),
                  parent("ds:KeyInfo", [parent("ds:X509Data", args.certificates.map((c) => el("ds:X509Certificate", c)))]),
                  parent("ds:Object", [parent("xades:QualifyingProperties", [args.properties], [["xmlns:xades", NS.xades], ["Target", "signature"]])]),
                ],
                [
                  ["Id", "signature"],
                  ["xmlns:ds", NS.ds],
                ],
              ),
            ]),
          ],
          [
            ["xmlns:sac", NS.sac],
            ["xmlns:sbc", NS.sbc],
            ["xmlns:sig", NS.sig],
          ],
        ),
      ]),
    ]),
  ]);
}

/** YYYY-MM-DDTHH:MM:SS of an instant in Saudi time. */
export const signingTimeOf = (now: Date) => new Date(now.getTime() + 3 * 3600_000).toISOString().slice(0, 19);

export async function signInvoice(model: InvoiceModel, signer: Signer, now: Date): Promise<SignedInvoice> {
  const certificateText = signer.certificates[0];
  if (!certificateText) throw new ZatcaError("CERTIFICATE_INVALID", "a signer needs its certificate");
  const certificate = readCertificate(decodeBase64(certificateText));

  const unsigned = renderInvoice(model, emptyExtensions, "");
  const hash = await invoiceHash(unsigned);
  const raw = new Uint8Array(await crypto.subtle.sign({ name: "ECDSA", hash: "SHA-256" }, signer.privateKey, hash.bytes as BufferSource));
  const signature = encodeBase64(rawSignatureToDer(raw));

  const certificateDigest = await hexDigestBase64(utf8(certificateText));
  const properties = signedProperties(signingTimeOf(now), certificateDigest, certificate.issuerName, certificate.serialNumber);
  const signedPropertiesDigest = await hexDigestBase64(utf8(renderElement(properties, SIGNED_PROPERTIES_DEPTH).trimStart()));

  const qr = qrText([
    { tag: 1, value: model.supplier.registrationName },
    { tag: 2, value: model.supplier.vatNumber },
    { tag: 3, value: `${model.issueDate}T${model.issueTime}` },
    { tag: 4, value: decimalText(model.taxInclusive) },
    { tag: 5, value: decimalText(model.taxTotal) },
    { tag: 6, value: hash.base64 },
    { tag: 7, value: signature },
    { tag: 8, value: certificate.publicKeyInfo },
    ...(model.kind === "simplified" ? [{ tag: 9, value: certificate.signature }] : []),
  ]);
  const extensions = extensionsElement({ hash: hash.base64, propertiesDigest: signedPropertiesDigest, signature, certificates: signer.certificates, properties });
  const xml = renderInvoice(model, extensions, qr);
  const sent = await invoiceHash(xml);
  if (sent.base64 !== hash.base64) {
    throw new ZatcaError(
      "INVOICE_HASH_UNSTABLE",
      `the hash stamped into the invoice is not the hash of the document produced: stamped ${hash.base64}, sent ${sent.base64}. ZATCA recomputes the hash from the bytes it receives, so this document would be rejected as invalid-invoice-hash. Something changed the shape of the invoice between the hashing pass and the signing pass — the two must differ only inside subtrees the transforms remove.`,
    );
  }
  return { xml, invoiceHash: hash.base64, signature, qr, signedPropertiesDigest, certificateDigest };
}
