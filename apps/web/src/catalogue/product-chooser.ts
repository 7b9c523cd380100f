// Products chosen with a count, as the labels and transfers tabs gather them: found by search or scanned,
// each in the unit whose barcode was scanned, else the product's default unit.
import { logWarning } from "../common/log";
import { observableState } from "../common/observable-state";
import type { ShopRepository } from "../local-db/repository/shop-repository";
import type { ProductMatch } from "../local-db/repository/search";
import type { Row } from "../local-db/statement-driver";

export interface ChosenLine {
  readonly productUid: string;
  readonly unitUid: string | null;
  readonly nameAr: string;
  readonly nameEn: string | null;
  readonly unitName: string;
  /** The unit's barcode, else the product's; null when it has none. */
  readonly barcode: string | null;
  /** The unit's retail price, minor units. */
  readonly price: number;
  readonly count: number;
}

export interface ChooserState {
  readonly query: string;
  readonly hits: readonly ProductMatch[];
  readonly lines: readonly ChosenLine[];
  readonly failed: boolean;
}

const INITIAL: ChooserState = { query: "", hits: [], lines: [], failed: false };
const text = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);
const minor = (value: unknown): number => (typeof value === "number" && Number.isSafeInteger(value) ? value : 0);

/** The unit a match is counted in: the scanned one, else the default, else the base, else the first. */
export function unitFor(match: ProductMatch, units: readonly Row[]): Row | null {
  return (
    units.find((u) => u.uid === match.matchedUnitUid) ??
    units.find((u) => u.is_default === 1) ??
    units.find((u) => u.is_base_unit === 1) ??
    units[0] ??
    null
  );
}

export function chosenLine(match: ProductMatch, units: readonly Row[]): ChosenLine {
  const unit = unitFor(match, units);
  const { product } = match;
  return {
    productUid: product.uid,
    unitUid: text(unit?.uid),
    nameAr: product.name_ar,
    nameEn: product.name_en,
    unitName: text(unit?.unit_name) ?? product.unit,
    barcode: text(unit?.barcode) ?? product.barcode,
    price: minor(unit?.price_retail),
    count: 1,
  };
}

/** The line added, or one more of it when the same product and unit is already chosen. */
export function withLine(lines: readonly ChosenLine[], line: ChosenLine): ChosenLine[] {
  const at = lines.findIndex((l) => l.productUid === line.productUid && l.unitUid === line.unitUid);
  if (at < 0) return [...lines, line];
  return lines.map((l, i) => (i === at ? { ...l, count: l.count + line.count } : l));
}

export function createProductChooser(repo: Pick<ShopRepository, "searchProducts" | "listProductUnits">) {
  const state = observableState(INITIAL);
  let seq = 0;

  async function find(query: string): Promise<readonly ProductMatch[]> {
    const mine = ++seq;
    state.set({ query });
    try {
      const hits = query.trim() === "" ? [] : (await repo.searchProducts(query.trim(), { limit: 20 })).filter((h) => h.product.kind !== "composite");
      if (mine === seq) state.set({ hits, failed: false });
      return hits;
    } catch (error) {
      logWarning("the products could not be searched", error);
      if (mine === seq) state.set({ hits: [], failed: true });
      return [];
    }
  }

  async function pick(match: ProductMatch): Promise<void> {
    try {
      const units = await repo.listProductUnits(match.product.uid);
      state.set({ lines: withLine(state.get().lines, chosenLine(match, units)), query: "", hits: [], failed: false });
    } catch (error) {
      logWarning(`the units of ${match.product.uid} could not be read`, error);
      state.set({ failed: true });
    }
  }

  return {
    getState: () => state.get(),
    subscribe: state.subscribe,
    dispose: state.dispose,
    find,
    pick,
    /** Enter in the search: a scanned code or a search with one product adds it at once. */
    async enter(query: string): Promise<void> {
      const hits = await find(query);
      if (hits.length === 1) await pick(hits[0]!);
    },
    /** A count that is not a positive number leaves the line as it was. */
    setCount(index: number, count: number): void {
      if (!(Number.isFinite(count) && count > 0)) return;
      state.set({ lines: state.get().lines.map((l, i) => (i === index ? { ...l, count } : l)) });
    },
    remove(index: number): void {
      state.set({ lines: state.get().lines.filter((_, i) => i !== index) });
    },
    clear(): void {
      state.set({ lines: [] });
    },
  };
}

export type ProductChooser = ReturnType<typeof createProductChooser>;
