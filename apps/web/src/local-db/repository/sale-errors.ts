// Refusals of a sale posting that callers branch on by code.

export type StoredValueCode =
  | "WRONG_CURRENCY"
  | "TENDER_MISMATCH"
  | "WRONG_CUSTOMER"
  | "UNKNOWN_CARD"
  | "CARD_NOT_USABLE"
  | "INSUFFICIENT_BALANCE";

export class StoredValueSaleError extends Error {
  override readonly name = "StoredValueSaleError";
  constructor(
    readonly code: StoredValueCode,
    readonly holderKind: string,
    readonly holderUid: string,
    message?: string,
  ) {
    super(message ?? `${holderKind} ${holderUid}: ${code}`);
  }
}

export type RecipeCode = "RECIPE_NESTED" | "RECIPE_MISSING";

export class RecipeSaleError extends Error {
  override readonly name = "RecipeSaleError";
  constructor(
    readonly productUid: string,
    readonly code: RecipeCode,
  ) {
    super(`composite product ${productUid}: ${code}`);
  }
}

export type DonationCode = "CURRENCY_MISMATCH" | "NOT_POSITIVE" | "NAME_REQUIRED" | "TENDERS_DO_NOT_COVER" | "DEFERRED_TENDER";

export class DonationSaleError extends Error {
  override readonly name = "DonationSaleError";
  constructor(
    readonly code: DonationCode,
    message: string,
  ) {
    super(message);
  }
}

/** A request that cannot be a sale at all (no lines, points that are not whole, points for someone else). */
export class SaleRequestError extends Error {
  override readonly name = "SaleRequestError";
}
