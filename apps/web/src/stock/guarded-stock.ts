// The stock repository as the screens get it: changing stock needs the right to adjust it, every step of a
// stocktake the right to count it.
import type { StockRepository } from "../local-db/repository/stock-writes/repositories";
import { guardWrites, type WriteGuard } from "../staff/guard";

const STOCK_ACTIONS = {
  adjustStock: "adjustStock",
  openBatch: "adjustStock",
  updateBatch: "adjustStock",
  writeOffBatch: "adjustStock",
  startStocktake: "countStock",
  setCountedQty: "countStock",
  postStocktake: "countStock",
  cancelStocktake: "countStock",
} as const;

export const guardedStock = (repo: StockRepository, guard: WriteGuard): StockRepository => guardWrites(repo, STOCK_ACTIONS, guard);
