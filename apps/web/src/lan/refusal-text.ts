import type { LanRefusal } from "./answers";

/** A refusal in the interface language: Arabic when it begins with "ar" (any case), else English. */
export function refusalText(refusal: Pick<LanRefusal, "ar" | "en">, language: string): string {
  return language.toLowerCase().startsWith("ar") ? refusal.ar : refusal.en;
}
