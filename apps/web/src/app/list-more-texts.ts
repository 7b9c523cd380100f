// The texts of a paged list's foot, numbers in the person's language.
import type { TFunction } from "i18next";
import { formatNumber } from "../i18n/number-format";

/** How many more rows a screen's paged list reads each time. */
export const LIST_PAGE = 100;

export const listMoreTexts = (t: TFunction, language: string, shown: number, total: number) => ({
  countText: t("app.listCount", { shown: formatNumber(Math.min(shown, total), language), total: formatNumber(total, language) }),
  moreText: t("app.listMore"),
  hasMore: shown < total,
});
