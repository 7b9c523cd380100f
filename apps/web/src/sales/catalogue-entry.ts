// From what the cashier scanned, typed or picked to what goes into the cart: the product with its units,
// a quantity for the next product, or the notice that says why nothing goes in. A product's units are
// read once per session; rows that cannot be priced are reported and left out.
import { logWarning } from "../common/log";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import type { Currency } from "../common/money";
import { BARCODE_LIKE } from "../local-db/repository/search";
import type { Notice } from "./notice";
import { findProducts, findScaleItem } from "./product-search";
import type { ImpairedRow, Readings } from "./row-reading";
import type { ScaleLayout } from "./scale-label";
import { interpretScan } from "./scan";
import { readSellable, type SellableProduct } from "./sellable-product";
import { loadProductUnits, loadScannedProduct } from "./selling-reads";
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

/** Units read with a scanned code's product, by product. */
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

  /** The product's units, or why none can be sold; units read with a scanned product are taken as read. */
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
          // What a scanner sends is found with its units in one round trip; anything else (a typed SKU or PLU,
          // a code no barcode holds) goes through the catalogue's search.
          const scanned = BARCODE_LIKE.test(code) ? await loadScannedProduct(db, tenantId, code, currency) : null;
          if (scanned) {
            const prefetched = new Map([[String(scanned.product.uid), scanned.units]]);
            return await entryOf(scanned.product, scanned.matchedUnitUid, { scanned: true }, prefetched);
          }
          const hits = await findProducts(db, tenantId, code);
          const exact = hits.find(
            ({ product: hit, matchedUnitUid }) =>
              matchedUnitUid !== null || [hit.barcode, hit.sku, hit.plu].includes(code),
          );
          if (!exact) return refused("scan.notFound", { code });
          return await entryOf(exact.product, exact.matchedUnitUid, { scanned: true }, NONE);
        }
      }
    } catch (error) {
      logWarning("could not look up a scanned code", error);
      return refused("errors.loadFailed");
    }
  }

  return { product, scan };
}
