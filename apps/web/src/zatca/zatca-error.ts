// Every refusal of the stamping code carries a code that callers branch on and a message a person can act on.
export type ZatcaErrorCode =
  | "BASE64_INVALID"
  | "XML_PARSE_FAILED"
  | "XML_NO_ROOT"
  | "INVOICE_INVALID"
  | "CERTIFICATE_INVALID"
  | "CHAIN_ICV_INVALID"
  | "TLV_TAG_OUT_OF_RANGE"
  | "TLV_VALUE_TOO_LONG"
  | "QR_TOO_LONG"
  | "INVOICE_HASH_UNSTABLE";

export class ZatcaError extends Error {
  constructor(
    readonly code: ZatcaErrorCode,
    message: string,
    readonly details: Record<string, unknown> = {},
  ) {
    super(message);
    this.name = "ZatcaError";
  }
}
