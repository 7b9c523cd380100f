// The refusals of the shift operations, as values: the screen picks its text by code.

export type ShiftErrorCode =
  | "ALREADY_OPEN"
  | "NO_OPEN_SHIFT"
  | "CART_HELD"
  | "NEGATIVE_CASH"
  | "CURRENCY_MISMATCH"
  | "NO_STAFF"
  | "NOT_PERMITTED"
  | "REASON_REQUIRED"
  | "BREAKDOWN_INVALID"
  | "NOT_CLOSED"
  | "ALREADY_APPROVED"
  | "WITHIN_LIMIT"
  | "NEEDS_ONLINE_APPROVER";

export interface ShiftError {
  readonly code: ShiftErrorCode;
  /** For CART_HELD: how many carts are parked. */
  readonly heldCarts?: number;
}

export type ShiftResult<T> = { readonly ok: true; readonly value: T } | { readonly ok: false; readonly error: ShiftError };

export const SHIFT_ERROR_TEXTS: Readonly<Record<ShiftErrorCode, string>> = {
  ALREADY_OPEN: "A shift is already open on this device — close it first, then open a new one",
  NO_OPEN_SHIFT: "No open shift — another device may have closed it",
  CART_HELD: "Cannot close while carts are parked",
  NEGATIVE_CASH: "Enter an amount that is not negative",
  CURRENCY_MISMATCH: "The amount's currency does not match the store currency",
  NO_STAFF: "Sign a cashier in first",
  NOT_PERMITTED: "Manager or owner only",
  REASON_REQUIRED: "Write the reason for the difference before closing the shift",
  BREAKDOWN_INVALID:
    "The notes-and-coins breakdown does not match the counted cash — check each count until the total matches",
  NOT_CLOSED: "The shift has not been closed yet",
  ALREADY_APPROVED: "This difference was already approved",
  WITHIN_LIMIT: "The difference is within the shop's limit and needs no approval",
  NEEDS_ONLINE_APPROVER:
    "A sign-in made without internet cannot approve a difference. Sign in as a manager while online.",
};

export const ok = <T>(value: T): ShiftResult<T> => ({ ok: true, value });
export const refused = (code: ShiftErrorCode, heldCarts?: number): ShiftResult<never> => ({
  ok: false,
  error: heldCarts === undefined ? { code } : { code, heldCarts },
});

/** Thrown inside a transaction so that it rolls back; turned back into a value at the operation's edge. */
export class ShiftRefusal extends Error {
  override readonly name = "ShiftRefusal";
  constructor(readonly error: ShiftError) {
    super(SHIFT_ERROR_TEXTS[error.code]);
  }
}

/** Runs a write; a refusal thrown inside it becomes the refused result, anything else stays a failure. */
export async function refusalAsResult<T>(write: () => Promise<T>): Promise<ShiftResult<T>> {
  try {
    return ok(await write());
  } catch (error) {
    if (error instanceof ShiftRefusal) return { ok: false, error: error.error };
    throw error;
  }
}
