import type { SaleRecord } from "../sales/posting/post-sale";

// The sale the till posted last, held for the open shop rather than for one visit
// of the sales screen: "print last sale" still works after the cashier looked
// elsewhere, until the next sale takes its place.
export interface LastSaleSlot {
  get(): SaleRecord | null;
  set(sale: SaleRecord): void;
}

export function createLastSaleSlot(): LastSaleSlot {
  let last: SaleRecord | null = null;
  return {
    get: () => last,
    set: (sale) => {
      last = sale;
    },
  };
}
