// A sale that was not posted, with the key of the text the selling screen shows for it.
export class SalePostError extends Error {
  override readonly name = "SalePostError";
  constructor(
    /** "errors.saveFailed", "errors.storedValueRefused", "errors.settlementFailed" or a payment error's key. */
    readonly key: string,
    options?: ErrorOptions,
  ) {
    super(`the sale was not posted: ${key}`, options);
  }
}
