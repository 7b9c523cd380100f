import type { DayFormat } from "@wendrilo/ui";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { dayOrder, readDay, writeDay } from "./day-format";

/** How the screen's language writes a calendar day, for the date fields; the same object until the language changes. */
export function useDayFormat(): DayFormat {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  return useMemo(
    () => ({
      // Each part isolated, so the language's words stay in the order the digits take.
      invalid: t("app.notADay"),
      placeholder: dayOrder(language)
        .map((part) => `\u2068${t(`app.dayParts.${part}`)}\u2069`)
        .join("/"),
      read: (text: string) => readDay(text, language),
      write: (day: string) => writeDay(day, language),
    }),
    [t, language],
  );
}
