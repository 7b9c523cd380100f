// Stamping a sale on the till: reserve its place in the unit's chain, build and sign the document with
// the unit's key, check its QR, then commit the place with the hash.
import type { ZatcaInvoiceRequest } from "../cloud/contract/zatca-request";
import { encodeBase64, utf8 } from "./base64";
import type { ChainPosition, ChainStore } from "./chain-store";
import { invoiceHash } from "./invoice-hash";
import { buildInvoiceModel } from "./invoice-model";
import { invoiceUuid } from "./invoice-uuid";
import { emptyExtensions, renderInvoice } from "./invoice-xml";
import type { StampKeyRecord } from "./key-vault";
import { assertPrintableQr } from "./printable-qr";
import { signInvoice } from "./signing";

export class StampingError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "StampingError";
  }
}

export interface StampedSale {
  readonly xml: string;
  readonly invoiceHash: string;
  readonly qr: string;
  readonly uuid: string;
  readonly position: ChainPosition;
  readonly xmlPath: string | null;
  readonly invoiceTypeName: string;
  readonly invoiceTypeCode: string;
}

export async function stampSaleOnDevice(args: {
  chain: ChainStore;
  record: StampKeyRecord;
  tenantId: string;
  request: ZatcaInvoiceRequest;
  now?: Date;
}): Promise<StampedSale> {
  const { chain, record, tenantId, request } = args;
  const unit = record.egsUnitUid;
  if (!record.certificate) {
    throw new StampingError(`EGS unit ${unit} holds a stamp key but no certificate, so it cannot produce a Phase 2 invoice. Ask for the stamp key again from Settings → الفوترة الإلكترونية.`);
  }
  if (!record.supplier) {
    throw new StampingError(
      `EGS unit ${unit} holds no certified seller details, so this till cannot build an invoice ZATCA would accept. Ask for the stamp key again — the seller comes down with it, parsed from the certificate request ZATCA approved.`,
    );
  }
  if (unit !== request.egsUnitUid) throw new StampingError(`signer belongs to EGS unit ${unit}, not ${request.egsUnitUid}; a chain and its stamp key cannot be mixed`);

  // The document is built and hashed once at a provisional place first: one that cannot be built, or that a
  // parser would refuse, takes no counter value.
  const uuid = await invoiceUuid(tenantId, request.invoiceUid);
  await invoiceHash(renderInvoice(buildInvoiceModel(request, record.supplier, { uuid, icv: 1, previousHash: "" }), emptyExtensions, ""));
  const position = await chain.nextChainPosition(unit, request.invoiceUid);
  const model = buildInvoiceModel(request, record.supplier, { uuid, icv: position.icv, previousHash: position.previousHash });
  const signed = await signInvoice(model, { privateKey: record.keys.privateKey, certificates: [record.certificate] }, args.now ?? new Date());
  assertPrintableQr(signed.qr);
  // No XML store is configured on the till: the signed document travels in the submission only.
  const xmlPath = null;
  const committed = await chain.commitChainPosition({ invoiceUid: request.invoiceUid, invoiceHash: signed.invoiceHash, qr: signed.qr, uuid, xmlPath, creditNote: request.documentType !== "invoice" });
  return { xml: signed.xml, invoiceHash: signed.invoiceHash, qr: signed.qr, uuid, position: committed, xmlPath, invoiceTypeName: model.typeName, invoiceTypeCode: model.typeCode };
}

export interface Submission {
  readonly invoiceUid: string;
  readonly egsUnitUid: string;
  readonly invoiceUuid: string;
  readonly icv: number;
  readonly invoiceHash: string;
  readonly previousInvoiceHash: string;
  readonly invoiceTypeName: string;
  readonly invoiceTypeCode: string;
  readonly issuedAt: string;
  readonly signedXmlBase64: string;
}

export function submissionFor(request: ZatcaInvoiceRequest, stamped: StampedSale): Submission {
  return {
    invoiceUid: request.invoiceUid,
    egsUnitUid: request.egsUnitUid,
    invoiceUuid: stamped.uuid,
    icv: stamped.position.icv,
    invoiceHash: stamped.invoiceHash,
    previousInvoiceHash: stamped.position.previousHash,
    invoiceTypeName: stamped.invoiceTypeName,
    invoiceTypeCode: stamped.invoiceTypeCode,
    issuedAt: request.issuedAt,
    signedXmlBase64: encodeBase64(utf8(stamped.xml)),
  };
}
