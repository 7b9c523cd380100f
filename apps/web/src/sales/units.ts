import { money, multiplyMoney, type Currency, type Money } from "./money";

export type PriceTier = "retail" | "wholesale" | "half_wholesale";

export interface ProductUnit {
  readonly uid: string;
  readonly unitName: string;
  /** Base units per this unit. */
  readonly conversionFactor: number;
  readonly priceRetail: Money;
  readonly priceWholesale: Money | null;
  readonly priceHalfWholesale: Money | null;
  readonly priceCost: Money | null;
  readonly isBaseUnit: boolean;
  readonly isDefault: boolean;
}

/** A product_units row as the shop database answers it. */
export interface ProductUnitRow {
  readonly uid: string;
  readonly unit_name: string;
  readonly conversion_factor: number;
  readonly price_retail: number;
  readonly price_wholesale: number | null;
  readonly price_half_wholesale: number | null;
  readonly price_cost: number | null;
  readonly is_base_unit: number;
  readonly is_default: number;
}

export function unitFromRow(row: ProductUnitRow, currency: Currency): ProductUnit {
  const optional = (amount: number | null) => (amount === null ? null : money(amount, currency));
  return {
    uid: row.uid,
    unitName: row.unit_name,
    conversionFactor: row.conversion_factor > 0 ? row.conversion_factor : 1,
    priceRetail: money(row.price_retail, currency),
    priceWholesale: optional(row.price_wholesale),
    priceHalfWholesale: optional(row.price_half_wholesale),
    priceCost: optional(row.price_cost),
    isBaseUnit: row.is_base_unit === 1,
    isDefault: row.is_default === 1,
  };
}

/** The unit's price in a tier; a wholesale price that is missing or not above zero falls back to retail. */
export function tierPrice(unit: ProductUnit, tier: PriceTier): Money {
  const price =
    tier === "wholesale" ? unit.priceWholesale : tier === "half_wholesale" ? unit.priceHalfWholesale : unit.priceRetail;
  return price !== null && price.amount > 0 ? price : unit.priceRetail;
}

export function defaultUnit(units: readonly ProductUnit[]): ProductUnit | undefined {
  return units.find((u) => u.isDefault) ?? baseUnit(units) ?? units.find((u) => u.conversionFactor === 1) ?? units[0];
}

export function baseUnit(units: readonly ProductUnit[]): ProductUnit | undefined {
  return units.find((u) => u.isBaseUnit);
}

/** The unit's own cost, else the product's base cost scaled by the unit's size. */
export function unitCost(unit: ProductUnit, productBaseCost: Money): Money {
  return unit.priceCost ?? multiplyMoney(productBaseCost, unit.conversionFactor);
}
