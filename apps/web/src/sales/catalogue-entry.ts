// From what the cashier scanned, typed or picked to what goes into the cart: the product with its units,
// a quantity for the next product, or the notice that says why nothing goes in. A product's units are
// read once per session; rows that cannot be priced are reported and left out.
import { logWarning } from "../common/log";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import type { Currency } from "../common/money";
import type { Notice } from "./notice";
import { findProducts, findScaleItem } from "./product-search";
import type { ImpairedRow, Readings } from "./row-reading";
import type { ScaleLayout } from "./scale-label";
import { interpretScan } from "./scan";
import { readSellable, type SellableProduct } from "./sellable-product";
import { loadProductUnits, loadUnitsForCode } from "./selling-reads";
import type { AddOptions } from "./selling-state";
import type { ProductUnit } from "./units";

export type Entry =
  | {
      readonly kind: "product";
      readonly product: SellableProduct;
      readonly units: readonly ProductUnit[];
      readonly unitUid: string | null;
      readonly options: AddOptions;
    }
  | { readonly kind: "multiplier"; readonly value: number }
  | { readonly kind: "refused"; readonly notice: Notice };

export interface CatalogueEntryDeps {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly currency: Currency;
  readonly layouts: readonly ScaleLayout[];
  /** Told of rows set aside. */
  readonly onImpaired: (rows: readonly ImpairedRow[]) => void;
}

/** Units read beside a scanned code's search, by product. */
type Prefetched = ReadonlyMap<string, Readings<ProductUnit>>;
const NONE: Prefetched = new Map();

const refused = (key: string, values?: Notice["values"]): Entry => ({ kind: "refused", notice: { key, values } });

export function createCatalogueEntry({ db, tenantId, currency, layouts, onImpaired }: CatalogueEntryDeps) {
  const units = new Map<string, readonly ProductUnit[]>();

  /** Keeps a product's units, or answers why none can be sold. */
  function remember(productUid: string, read: Readings<ProductUnit>): readonly ProductUnit[] | Notice {
    onImpaired(read.impaired);
    const [firstBad] = read.impaired;
    if (read.values.length === 0 && firstBad) return { key: "impaired.row", values: { ...firstBad } };
    units.set(productUid, read.values);
    return read.values;
  }

  /** The product's units, or why none can be sold; units read beside a scan's search are taken as read. */
  async function unitsOf(productUid: string, prefetched: Prefetched): Promise<readonly ProductUnit[] | Notice> {
    const known = units.get(productUid);
    if (known) return known;
    const read = prefetched.get(productUid);
    if (read) return remember(productUid, read);
    try {
      return remember(productUid, await loadProductUnits(db, tenantId, productUid, currency));
    } catch (error) {
      logWarning("could not read a product's units", error);
      return { key: "errors.loadFailed" };
    }
  }

  /**
   * Reads the units a scanned code may need in the same turn as its search; a failure leaves them to be read
   * later. Each scan keeps its own, so scans looked up side by side do not take each other's.
   */
  function fetchUnitsFor(code: string): Promise<Prefetched> {
    if (!/^\d{6,}$/.test(code)) return Promise.resolve(NONE);
    return loadUnitsForCode(db, tenantId, code, currency).catch((error: unknown) => {
      logWarning("could not read the units of a scanned code", error);
      return NONE;
    });
  }

  async function entryOf(row: Row, unitUid: string | null, options: AddOptions, prefetched: Prefetched): Promise<Entry> {
    const sellable = readSellable(row, currency);
    if (!sellable.ok) {
      onImpaired([sellable.impaired]);
      return refused("impaired.row", { ...sellable.impaired });
    }
    const productUnits = await unitsOf(sellable.value.uid, prefetched);
    if ("key" in productUnits) return { kind: "refused", notice: productUnits };
    return { kind: "product", product: sellable.value, units: productUnits, unitUid, options };
  }

  const product = (row: Row, unitUid: string | null = null, options: AddOptions = {}): Promise<Entry> =>
    entryOf(row, unitUid, options, NONE);

  async function scan(text: string): Promise<Entry> {
    const intent = interpretScan(text, layouts, currency);
    try {
      switch (intent.kind) {
        case "multiplier":
          return intent;
        case "scale_label_refused": {
          const { ok: _, ...values } = intent.refusal;
          return refused("scan.badLabel", values);
        }
        case "scale_label": {
          const { label } = intent;
          const found = await findScaleItem(db, tenantId, label.itemCode);
          if (found === null) return refused("scan.notFound", { code: text });
          const options: AddOptions =
            label.value === "weight"
              ? { qty: label.qty, weighed: true, scanned: true }
              : { unitPrice: label.price, scanned: true };
          return await product(found, null, options);
        }
        case "search": {
          const code = text.trim();
          const unitsRead = fetchUnitsFor(code);
          const hits = await findProducts(db, tenantId, code);
          const prefetched = await unitsRead;
          const exact = hits.find(
            ({ product: hit, matchedUnitUid }) =>
              matchedUnitUid !== null || [hit.barcode, hit.sku, hit.plu].includes(code),
          );
          if (!exact) return refused("scan.notFound", { code });
          return await entryOf(exact.product, exact.matchedUnitUid, { scanned: true }, prefetched);
        }
      }
    } catch (error) {
      logWarning("could not look up a scanned code", error);
      return refused("errors.loadFailed");
    }
  }

  return { product, scan };
}
