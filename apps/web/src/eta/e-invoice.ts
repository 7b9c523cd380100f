// An Egyptian e-invoice goes through the cloud: it is filed, its signing payload is signed outside the
// till (the shop's signing token), the signature is attached, and the document is submitted. The till
// keeps no Egyptian chain and signs nothing itself.
import type { z } from "zod";
import { etaSignatureLength, type etaAddressSchema, type etaInvoiceSchema, type signingPayloadSchema } from "../cloud/contract/eta";

export type EtaInvoice = z.infer<typeof etaInvoiceSchema>;
export type SigningPayload = z.infer<typeof signingPayloadSchema>;

export interface EtaInvoiceRequest {
  internalId: string;
  documentType: "i" | "c" | "d";
  version: "1.0" | "0.9";
  receiver: { type: "B" | "P" | "F"; id: string; name: string; address?: z.infer<typeof etaAddressSchema> };
  /** In minor units. */
  total: number;
  deviceUid?: string;
}

export interface EtaInvoiceApi {
  createInvoice(body: EtaInvoiceRequest): Promise<EtaInvoice>;
  signingPayload(invoiceUid: string): Promise<SigningPayload>;
  signature(invoiceUid: string, body: { value: string }): Promise<EtaInvoice>;
  submitInvoice(invoiceUid: string, body: Record<string, never>): Promise<EtaInvoice>;
}

export class EtaSignatureError extends Error {
  constructor(length: number) {
    super(`an e-invoice signature is 100 to 200,000 characters; this one is ${length}`);
    this.name = "EtaSignatureError";
  }
}

/** Files, signs the payload through the given signer, attaches and submits one e-invoice; the submitted document. */
export async function submitSignedEtaInvoice(api: EtaInvoiceApi, invoice: EtaInvoiceRequest, sign: (payload: SigningPayload) => Promise<string>): Promise<EtaInvoice> {
  const created = await api.createInvoice(invoice);
  const payload = await api.signingPayload(created.uid);
  const value = await sign(payload);
  if (value.length < etaSignatureLength.min || value.length > etaSignatureLength.max) throw new EtaSignatureError(value.length);
  await api.signature(created.uid, { value });
  return api.submitInvoice(created.uid, {});
}
