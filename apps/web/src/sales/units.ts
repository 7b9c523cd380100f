import type { Row } from "../local-db/statement-driver";
import { money, multiplyMoney, type Currency, type Money } from "../common/money";
import { MAX_UNIT_FACTOR } from "./quantity-limit";
import { readRow, type RowReading } from "./row-reading";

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

/**
 * A product_units row. A retail price below zero cannot be sold; a wholesale price that is not above zero
 * already falls back to retail, and a factor of 0 or less reads as 1 (one past MAX_UNIT_FACTOR sets the row aside).
 */
export function readUnit(row: Row, currency: Currency): RowReading<ProductUnit> {
  return readRow("unit", row, (f) => {
    const optional = (column: string) => {
      const amount = f.optionalWhole(column);
      return amount === null ? null : money(amount, currency);
    };
    const factor = f.finite("conversion_factor", MAX_UNIT_FACTOR);
    return {
      uid: f.text("uid"),
      unitName: f.text("unit_name"),
      conversionFactor: factor > 0 ? factor : 1,
      priceRetail: money(f.whole("price_retail", 0), currency),
      priceWholesale: optional("price_wholesale"),
      priceHalfWholesale: optional("price_half_wholesale"),
      priceCost: optional("price_cost"),
      isBaseUnit: f.flag("is_base_unit"),
      isDefault: f.flag("is_default"),
    };
  });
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
