// The refusals of stock adjustments, batches and stocktakes.

export type BatchRefusal =
  | "unknown_batch"
  | "batch_wrong_product"
  | "invalid_qty"
  | "unknown_product"
  | "not_enough_unbatched"
  | "nothing_to_write_off"
  | "invalid_batch_number"
  | "invalid_expiry";

export class BatchRefusedError extends Error {
  override readonly name = "BatchRefusedError";
  constructor(readonly code: BatchRefusal) {
    super(`batch refused: ${code}`);
  }
}

export class RecipeRefusedError extends Error {
  override readonly name = "RecipeRefusedError";
  readonly code = "COMPOSITE_HAS_NO_STOCK";
  constructor() {
    super("COMPOSITE_HAS_NO_STOCK: a composite product's stock is its components'");
  }
}

export class StockAdjustmentError extends Error {
  override readonly name = "StockAdjustmentError";
  readonly code = "stock_adjustment_zero";
  constructor() {
    super("a stock adjustment must move a non-zero quantity");
  }
}

export class StocktakeScopeEmptyError extends Error {
  override readonly name = "StocktakeScopeEmptyError";
  readonly code = "stocktake_scope_empty";
  constructor() {
    super("the chosen scope has no products to count");
  }
}

export class StocktakeOverlapError extends Error {
  override readonly name = "StocktakeOverlapError";
  constructor(
    readonly sessionUids: readonly string[],
    readonly productCount: number,
  ) {
    super(
      `${productCount} of these products are already being counted in ${sessionUids.length} open stocktake session(s)`,
    );
  }
}

export class StocktakeOtherBranchError extends Error {
  override readonly name = "StocktakeOtherBranchError";
  readonly code = "stocktake_other_branch";
  constructor() {
    super("stocktake_other_branch: this count belongs to another branch's shelf; finish it at a till of that branch");
  }
}

export class StocktakeHorizonError extends Error {
  override readonly name = "StocktakeHorizonError";
  readonly code = "stocktake_horizon";
  constructor(readonly lineUid: string) {
    super("the stock ledger at the time of this count has been summarised: count the line again");
  }
}

/** A session that is missing ("stocktake_unknown") or in a state that does not allow the operation ("stocktake_closed"). */
export class StocktakeStateError extends Error {
  override readonly name = "StocktakeStateError";
  constructor(
    readonly code: "stocktake_unknown" | "stocktake_closed",
    message: string,
  ) {
    super(message);
  }
}
