// An Egyptian e-invoice goes through the cloud: it is filed, its signing payload is signed outside the
// till (the shop's signing token), the signature is attached, and the document is submitted. The till
// keeps no Egyptian chain and signs nothing itself.
import type { z } from "zod";
import type { etaInvoiceSchema, signingPayloadSchema } from "../cloud/contract/eta";

export type EtaInvoice = z.infer<typeof etaInvoiceSchema>;

export interface EtaInvoiceApi {
  createInvoice(body: { invoiceNumber: string; total: number; deviceUid?: string }): Promise<EtaInvoice>;
  signingPayload(invoiceUid: string): Promise<z.infer<typeof signingPayloadSchema>>;
  signature(invoiceUid: string, body: { value: string }): Promise<EtaInvoice>;
  submitInvoice(invoiceUid: string, body: Record<string, never>): Promise<EtaInvoice>;
}

export class EtaSignatureError extends Error {
  constructor(length: number) {
    super(`an e-invoice signature is 100 to 200,000 characters; this one is ${length}`);
    this.name = "EtaSignatureError";
  }
}

const SIGNATURE_LENGTH = { min: 100, max: 200_000 };

/** Files, signs through the given signer, attaches and submits one e-invoice; the submitted document. */
export async function submitSignedEtaInvoice(
  api: EtaInvoiceApi,
  invoice: { invoiceNumber: string; total: number; deviceUid?: string },
  sign: (payload: string) => Promise<string>,
): Promise<EtaInvoice> {
  const created = await api.createInvoice(invoice);
  const { payload } = await api.signingPayload(created.uid);
  const value = await sign(payload);
  if (value.length < SIGNATURE_LENGTH.min || value.length > SIGNATURE_LENGTH.max) throw new EtaSignatureError(value.length);
  await api.signature(created.uid, { value });
  return api.submitInvoice(created.uid, {});
}
