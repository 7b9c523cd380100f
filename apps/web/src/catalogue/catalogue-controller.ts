// The products screen's session outside React: the search and its stock, the product being edited, the
// categories, and the writes made through the catalogue store. Lists are read again after every write.
import { logWarning } from "../common/log";
import { observableState, runWrite, type WriteSteps } from "../common/observable-state";
import { saveCategory, type CategoryDraft, type CategoryRefusal } from "../local-db/repository/category-writes";
import { deleteProduct, listRecipeLines, saveProduct, type ProductDraft, type ProductRefusal } from "../local-db/repository/product-writes";
import type { ShopRepository } from "../local-db/repository/shop-repository";
import { searchProducts, searchProductsCounted } from "../local-db/repository/search";
import type { StoreWriteContext } from "../local-db/repository/store-writes";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import { categoryTree, type TreeCategory } from "./category-tree";
import type { WriteAction } from "../staff/actions";
import { guarded, type DeniedMessage, type WriteGuard } from "../staff/guard";

export interface ProductListItem {
  readonly row: Row;
  /** Stock on hand at this till's branch; null when it cannot be read. */
  readonly stock: number | null;
}

export interface ProductDetail {
  readonly product: Row | null;
  readonly units: readonly Row[];
  readonly recipe: readonly Row[];
}

export type CatalogueMessage =
  | { readonly kind: "saved" | "deleted" | "categorySaved" }
  | { readonly kind: "refused"; readonly refusal: ProductRefusal }
  | { readonly kind: "categoryRefused"; readonly refusal: CategoryRefusal }
  | { readonly kind: "failed" }
  | DeniedMessage;

export interface CatalogueState {
  readonly status: "loading" | "ready" | "failed";
  readonly query: string;
  /** The first `shown` products the search finds, and how many it finds in all. */
  readonly products: readonly ProductListItem[];
  readonly shown: number;
  readonly total: number;
  readonly categories: readonly TreeCategory[];
  /** The product open in the editor; a detail without product is a new one. */
  readonly editing: ProductDetail | null;
  readonly busy: boolean;
  readonly message: CatalogueMessage | null;
}

export interface CatalogueDeps {
  readonly db: StatementDriver;
  readonly repo: Pick<ShopRepository, "getStockOnHandMany" | "listCategories" | "getProduct" | "listProductUnits">;
  readonly context: StoreWriteContext;
  readonly guard: WriteGuard;
  /** Tells sync that a change waits in the outbox. */
  readonly onLocalChange?: () => void;
}

/** How many more products each page shows. */
export const PAGE = 200;
const INITIAL: CatalogueState = { status: "loading", query: "", products: [], shown: PAGE, total: 0, categories: [], editing: null, busy: false, message: null };

/** A product a recipe line may draw from, as the picker offers it. */
export interface ComponentChoice {
  readonly uid: string;
  readonly name: string;
}

export function createCatalogueController(deps: CatalogueDeps) {
  const { db, repo, context } = deps;
  const state = observableState(INITIAL);
  let searchSeq = 0;

  async function refresh(): Promise<void> {
    const seq = ++searchSeq;
    try {
      const [found, categories] = await Promise.all([
        searchProductsCounted(db, context.tenantId, state.get().query, { includeInactive: true, limit: state.get().shown }),
        repo.listCategories({ includeInactive: true }),
      ]);
      const hits = found.matches;
      let stock = new Map<string, number>();
      try {
        stock = await repo.getStockOnHandMany(hits.map((hit) => hit.product.uid));
      } catch (error) {
        logWarning("the stock of the listed products could not be read", error);
      }
      if (seq !== searchSeq) return;
      const products = hits.map((hit) => ({ row: hit.product as Row, stock: stock.get(hit.product.uid) ?? null }));
      state.set({ status: "ready", products, total: found.total, categories: categoryTree(categories) });
    } catch (error) {
      logWarning("the products could not be read", error);
      if (seq === searchSeq) state.set({ status: "failed" });
    }
  }

  const steps: WriteSteps<CatalogueMessage> = {
    failed: { kind: "failed" },
    what: "a catalogue write",
    wrote: (m) => m.kind === "saved" || m.kind === "deleted" || m.kind === "categorySaved",
    onLocalChange: deps.onLocalChange,
    refresh,
  };
  const act = (action: WriteAction, write: () => Promise<CatalogueMessage>) => runWrite(state, steps, () => guarded(deps.guard, action, write));

  return {
    getState: () => state.get(),
    subscribe: state.subscribe,
    dispose: state.dispose,
    refresh,
    search(query: string) {
      state.set({ query, shown: PAGE });
      return refresh();
    },
    /** The next page of the search's products below those shown. */
    showMore() {
      state.set({ shown: state.get().shown + PAGE });
      return refresh();
    },
    /** Products a recipe line of `forUid` may use, found in the whole catalogue: live, not composite, not itself. */
    async findComponents(text: string, forUid: string | null): Promise<ComponentChoice[]> {
      if (text.trim() === "") return [];
      const hits = await searchProducts(db, context.tenantId, text.trim(), { limit: 20 });
      return hits
        .filter(({ product }) => product.kind !== "composite" && product.uid !== forUid)
        .map(({ product }) => ({ uid: product.uid, name: product.name_ar }));
    },
    startNew: () => state.set({ editing: { product: null, units: [], recipe: [] }, message: null }),
    close: () => state.set({ editing: null }),
    async open(uid: string): Promise<void> {
      try {
        const [product, units, recipe] = await Promise.all([
          repo.getProduct(uid),
          repo.listProductUnits(uid),
          listRecipeLines(db, context.tenantId, uid),
        ]);
        state.set({ editing: product ? { product, units, recipe } : null, message: product ? null : { kind: "failed" } });
      } catch (error) {
        logWarning(`product ${uid} could not be read`, error);
        state.set({ message: { kind: "failed" } });
      }
    },
    save: (draft: ProductDraft) =>
      act("editCatalogue", async () => {
        const result = await saveProduct(db, context, draft);
        if (!result.ok) return { kind: "refused", refusal: result.refusal };
        state.set({ editing: null });
        return { kind: "saved" };
      }),
    remove: (uid: string) =>
      act("editCatalogue", async () => {
        const result = await deleteProduct(db, context, uid);
        if (!result.ok) return { kind: "refused", refusal: result.refusal };
        state.set({ editing: null });
        return { kind: "deleted" };
      }),
    saveCategory: (draft: CategoryDraft) =>
      act("editCategories", async () => {
        const result = await saveCategory(db, context, draft);
        return result.ok ? { kind: "categorySaved" } : { kind: "categoryRefused", refusal: result.refusal };
      }),
  };
}

export type CatalogueController = ReturnType<typeof createCatalogueController>;
