import { language as languageOf, normaliseLanguage } from "../../i18n/languages";

// A stored moment in the screen's language, with Latin digits; text that is no moment shows as it is.
export function When({ iso, language }: { iso: string | null; language: string }) {
  if (iso === null) return null;
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return <bdi>{iso}</bdi>;
  const locale = languageOf(normaliseLanguage(language)).numberLocale;
  return (
    <time dateTime={iso}>
      <bdi dir="ltr">{at.toLocaleString(locale, { dateStyle: "short", timeStyle: "short" })}</bdi>
    </time>
  );
}
