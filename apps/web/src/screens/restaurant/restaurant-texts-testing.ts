// The restaurant's own texts in a translator of the chosen language, for the screens' tests.
import i18next, { type i18n } from "i18next";
import { initReactI18next } from "react-i18next";
import ar from "../../i18n/bundles/ar/restaurant.json";
import en from "../../i18n/bundles/en/restaurant.json";

export async function restaurantTexts(language: "ar" | "en"): Promise<i18n> {
  const texts = i18next.createInstance();
  await texts.use(initReactI18next).init({ lng: language, resources: { ar: { translation: ar }, en: { translation: en } }, interpolation: { escapeValue: false } });
  return texts;
}
