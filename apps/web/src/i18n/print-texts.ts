// The words and locale of printed documents. The printer draws Arabic and Latin code pages only, so a
// cashier language's texts and digits would come out as "?": while one is on screen, paper speaks the
// product language. An Arabic or English screen prints as it reads.
import type { i18n as I18n, TFunction } from "i18next";
import { isCashierLanguage, normaliseLanguage, type LanguageCode, type ProductLanguage } from "./languages";

export interface PrintTexts {
  readonly t: TFunction;
  readonly locale: LanguageCode;
}

export function printTexts(i18n: I18n, product: ProductLanguage): PrintTexts {
  const screen = normaliseLanguage(i18n.language);
  const locale = isCashierLanguage(screen) ? product : screen;
  return { locale, t: i18n.getFixedT(locale) };
}
