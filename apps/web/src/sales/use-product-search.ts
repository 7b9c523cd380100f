// The search box's answer: the shop database is asked once the cashier pauses, not on every keystroke,
// and an answer that arrives after a newer question is dropped.
import { useEffect, useState } from "react";
import { logWarning } from "../common/log";
import type { StatementDriver } from "../local-db/statement-driver";
import { findProducts, type CatalogueProduct } from "./product-search";
import type { SearchHit } from "./search-text";

export const SEARCH_PAUSE_MS = 160;

export interface ProductSearchState {
  readonly hits: readonly SearchHit<CatalogueProduct>[];
  readonly failed: boolean;
}

export function useProductSearch(
  db: StatementDriver,
  tenantId: string,
  text: string,
  categoryUid: string | null = null,
): ProductSearchState {
  const [state, setState] = useState<ProductSearchState>({ hits: [], failed: false });
  useEffect(() => {
    let live = true;
    const timer = setTimeout(() => {
      findProducts(db, tenantId, text, { categoryUid }).then(
        (hits) => live && setState({ hits, failed: false }),
        (error: unknown) => {
          logWarning("could not search the products", error);
          if (live) setState({ hits: [], failed: true });
        },
      );
    }, SEARCH_PAUSE_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [db, tenantId, text, categoryUid]);
  return state;
}
