// The refusals of the restaurant's work, each with a code the screens turn into a text.

export type RestaurantErrorCode =
  | "UNKNOWN_TABLE"
  | "UNKNOWN_ORDER"
  | "ORDER_NOT_OPEN"
  | "ORDER_ALREADY_OPEN"
  | "TABLE_BUSY"
  | "TARGET_BUSY"
  | "SAME_TABLE"
  | "NOTHING_TO_MERGE"
  | "AT_REGISTER"
  | "NO_NAME"
  | "NOT_POSITIVE_CAPACITY";

/** A refused table or order operation; `orderUid` names the order in the way, when there is one. */
export class RestaurantError extends Error {
  override readonly name = "RestaurantError";
  constructor(
    readonly code: RestaurantErrorCode,
    readonly orderUid: string | null = null,
  ) {
    super(orderUid === null ? code : `${code}: ${orderUid}`);
  }
}

export type TableOrderErrorCode =
  | "NOT_INTEGER_PRICE"
  | "NEGATIVE_MODIFIER"
  | "NOT_POSITIVE_QTY"
  | "QTY_TOO_LARGE"
  | "UNKNOWN_LINE"
  | "UNKNOWN_MODIFIER"
  | "MODIFIER_REQUIRED"
  | "AT_REGISTER"
  | "ALL_LINES"
  | "NO_LINES"
  | "NOTHING_AT_THE_TILL";

/** A refused change to the lines of an order. */
export class TableOrderError extends Error {
  override readonly name = "TableOrderError";
  constructor(readonly code: TableOrderErrorCode) {
    super(code);
  }
}

export class CheckoutError extends Error {
  override readonly name = "CheckoutError";
  readonly code = "EMPTY_ORDER";
  constructor() {
    super("EMPTY_ORDER");
  }
}

export type AnyRestaurantError = RestaurantError | TableOrderError | CheckoutError;

export const isRestaurantRefusal = (error: unknown): error is AnyRestaurantError =>
  error instanceof RestaurantError || error instanceof TableOrderError || error instanceof CheckoutError;
