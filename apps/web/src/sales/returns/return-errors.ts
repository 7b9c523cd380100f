// Refusals of a return, by code; a quantity refusal also names what was wrong with each line.
export type ReturnCode =
  | "INVOICE_NOT_FOUND"
  | "INVOICE_NOT_COMPLETED"
  | "REFUND_METHOD_INVALID"
  | "REASON_INVALID"
  | "CREDIT_REQUIRES_CUSTOMER"
  | "NOTHING_SELECTED"
  | "QTY_INVALID";

export type ReturnLineCode = "NOT_POSITIVE" | "EXCEEDS_SOLD" | "EXCEEDS_REMAINING" | "NOT_ON_INVOICE";

export class ReturnPostError extends Error {
  override readonly name = "ReturnPostError";
  constructor(
    readonly code: ReturnCode,
    readonly lines: readonly { invoiceItemUid: string; code: ReturnLineCode }[] = [],
  ) {
    super(lines.length === 0 ? code : `${code}: ${lines.map((l) => `${l.invoiceItemUid} ${l.code}`).join(", ")}`);
  }
}
