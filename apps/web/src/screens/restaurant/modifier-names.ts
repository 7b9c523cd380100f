// A line's modifiers as one short text in the screen's language (Arabic where no English name was given).
import type { LineModifier } from "../../restaurant/order-lines";

export const shownName = (nameAr: string, nameEn: string, language: string): string => (language !== "ar" && nameEn.trim() !== "" ? nameEn : nameAr);

export const modifierNames = (modifiers: readonly LineModifier[], language: string): string =>
  modifiers.map((m) => shownName(m.nameAr, m.nameEn, language)).join(" + ");
