// A dish as the order screen adds it: a product in its default unit, with the modifiers picked from its groups.
import type { ShopRepository } from "../local-db/repository/shop-repository";
import { TableOrderError } from "./errors";
import { priceWithModifiers } from "./line-rules";
import { amountOf, type LineModifier, type OrderLine } from "./order-lines";
import type { ModifierGroup } from "./repository/tables";

export interface Dish {
  readonly productUid: string;
  readonly categoryUid: string | null;
  readonly name: string;
  readonly unitUid: string | null;
  readonly unitName: string | null;
  readonly conversionFactor: number;
  /** Minor units. */
  readonly price: number;
  readonly cost: number;
  readonly baseCost: number;
}

const whole = (value: unknown): number => (Number.isSafeInteger(value) ? (value as number) : 0);

/** Dishes whose name, code or barcode holds the text, priced in their default unit. */
export async function findDishes(repo: Pick<ShopRepository, "searchProducts" | "listProductUnits">, text: string): Promise<Dish[]> {
  const matches = await repo.searchProducts(text, { limit: 20 });
  return Promise.all(
    matches.map(async ({ product }) => {
      const units = await repo.listProductUnits(product.uid);
      const unit = units.find((u) => u.is_default === 1) ?? units.find((u) => u.is_base_unit === 1) ?? units[0];
      const factor = typeof unit?.conversion_factor === "number" && unit.conversion_factor > 0 ? unit.conversion_factor : 1;
      return {
        productUid: product.uid,
        categoryUid: product.category_uid,
        name: product.name_ar,
        unitUid: typeof unit?.uid === "string" ? unit.uid : null,
        unitName: typeof unit?.unit_name === "string" ? unit.unit_name : null,
        conversionFactor: factor,
        price: whole(unit?.price_retail),
        cost: whole(unit?.price_cost ?? product.cost_price),
        baseCost: whole(product.cost_price),
      };
    }),
  );
}

/** Whether the picks meet each group's minimum and maximum; the first group that does not fails. */
export function checkModifierPicks(groups: readonly ModifierGroup[], picked: ReadonlySet<string>): void {
  for (const group of groups) {
    const count = group.modifiers.filter((m) => picked.has(m.uid)).length;
    if (count < group.minSelect || count > group.maxSelect) throw new TableOrderError("MODIFIER_REQUIRED");
  }
}

/** A new order line for the dish with its picked modifiers. */
export function dishLine(id: string, dish: Dish, groups: readonly ModifierGroup[], picked: ReadonlySet<string>, qty: number, notes: string): OrderLine {
  checkModifierPicks(groups, picked);
  if (!Number.isFinite(qty) || qty <= 0) throw new TableOrderError("NOT_POSITIVE_QTY");
  const modifiers: LineModifier[] = groups.flatMap((group) =>
    group.modifiers
      .filter((m) => picked.has(m.uid))
      .map((m) => ({ uid: m.uid, groupUid: group.uid, nameAr: m.nameAr, nameEn: m.nameEn, priceDelta: m.priceDelta })),
  );
  const unitPrice = priceWithModifiers(dish.price, modifiers);
  return {
    id,
    productUid: dish.productUid,
    categoryUid: dish.categoryUid,
    productName: dish.name,
    unitUid: dish.unitUid,
    unitName: dish.unitName,
    conversionFactor: dish.conversionFactor,
    qty,
    unitPrice,
    unitCost: dish.cost,
    productBaseCost: dish.baseCost,
    amount: amountOf(unitPrice, qty),
    notes: notes.trim() === "" ? null : notes.trim(),
    modifiers,
    atRegisterQty: 0,
    settledBy: [],
  };
}
