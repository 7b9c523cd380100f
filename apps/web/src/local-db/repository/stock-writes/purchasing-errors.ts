// The refusals of purchasing operations; each carries a code the screens turn into a message.

export class SupplierValidationError extends Error {
  override readonly name = "SupplierValidationError";
  constructor(readonly code: "NAME_REQUIRED" | "TEXT_TOO_LONG" | "INVALID_OPENING") {
    super(`supplier refused: ${code}`);
  }
}

export class SupplierDeleteRefusedError extends Error {
  override readonly name = "SupplierDeleteRefusedError";
  constructor(readonly reason: "hasOrders" | "hasVouchers" | "unknown") {
    super(`the supplier cannot be archived: ${reason}`);
  }
}

export class SupplierPaymentError extends Error {
  override readonly name = "SupplierPaymentError";
  constructor(readonly code: "NOT_POSITIVE" | "CURRENCY_MISMATCH" | "UNKNOWN_SUPPLIER") {
    super(`supplier payment refused: ${code}`);
  }
}

export class PurchaseOrderValidationError extends Error {
  override readonly name = "PurchaseOrderValidationError";
  constructor(
    readonly code: "NO_LINES" | "NOT_POSITIVE_QTY" | "INVALID_COST" | "UNKNOWN_PRODUCT" | "UNKNOWN_SUPPLIER",
    readonly line?: number,
  ) {
    super(`purchase order refused: ${code}${line === undefined ? "" : ` (line ${line + 1})`}`);
  }
}

export type ReceiveRefusal =
  | "ORDER_NOT_RECEIVABLE"
  | "UNKNOWN_LINE"
  | "NEGATIVE_QTY"
  | "LINE_COMPLETE"
  | "OVER_RECEIPT"
  | "INVALID_COST"
  | "INVALID_BATCH"
  | "NOTHING_TO_RECEIVE"
  | "ORDER_OTHER_BRANCH"
  | "LINE_CHANGED"
  | "NOT_DRAFT"
  | "HAS_RECEIPTS";

export class ReceiveRefusedError extends Error {
  override readonly name = "ReceiveRefusedError";
  constructor(
    readonly code: ReceiveRefusal,
    readonly lineUid?: string,
    /** What the line still had open, for OVER_RECEIPT. */
    readonly open?: number,
  ) {
    super(`receiving refused: ${code}${lineUid ? ` on line ${lineUid}` : ""}${open === undefined ? "" : `, ${open} open`}`);
  }
}

export type ReturnRefusal =
  | "NOTHING_TO_RETURN"
  | "UNKNOWN_LINE"
  | "DUPLICATE_LINE"
  | "NOT_POSITIVE_QTY"
  | "OVER_RETURN"
  | "INVALID_COST";

export class ReturnRefusedError extends Error {
  override readonly name = "ReturnRefusedError";
  constructor(
    readonly code: ReturnRefusal,
    readonly lineUid?: string,
    /** What may still be returned of the line, for OVER_RETURN. */
    readonly left?: number,
  ) {
    super(`supplier return refused: ${code}${lineUid ? ` on line ${lineUid}` : ""}${left === undefined ? "" : `, ${left} left`}`);
  }
}
