// A catalogue product as selling needs it, read from its products row.
import type { Row } from "../local-db/statement-driver";
import { money, type Currency, type Money } from "../common/money";
import { readRow, type RowReading } from "./row-reading";

export interface SellableProduct {
  readonly uid: string;
  readonly nameAr: string;
  readonly nameEn: string | null;
  readonly categoryUid: string | null;
  /** Cost per base unit. */
  readonly baseCost: Money;
}

/** The columns of a products row that `readSellable` reads. */
export const SELLABLE_COLUMNS = ["uid", "name_ar", "name_en", "category_uid", "cost_price"] as const;

export function readSellable(row: Row, currency: Currency): RowReading<SellableProduct> {
  return readRow("product", row, (f) => ({
    uid: f.text("uid"),
    nameAr: f.text("name_ar"),
    nameEn: f.optionalText("name_en"),
    categoryUid: f.optionalText("category_uid"),
    baseCost: money(f.whole("cost_price"), currency),
  }));
}

/** The Arabic name, or the English one when the language is not Arabic and it is not blank. */
export function productDisplayName(product: SellableProduct, language: string): string {
  return language !== "ar" && product.nameEn !== null && product.nameEn.trim() !== "" ? product.nameEn : product.nameAr;
}
